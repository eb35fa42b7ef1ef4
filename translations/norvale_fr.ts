<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>About</name>
    <message>
        <source>BSD license</source>
        <translation>licence BSD</translation>
    </message>
    <message>
        <source>Modified BSD license</source>
        <translation>licence BSD modifiée</translation>
    </message>
    <message>
        <source>The video converter used in @@APPNAME@@ is %1 (not found).</source>
        <translation>Le convertisseur vidéo utilisé par @@APPNAME@@ est %1 (introuvable).</translation>
    </message>
    <message>
        <source>The video converter used in @@APPNAME@@ is %1.</source>
        <translation>Le convertisseur vidéo utilisé par @@APPNAME@@ est %1.</translation>
    </message>
    <message>
        <source>The video converter used in @@APPNAME@@ is %1 using the following libraries: %2.</source>
        <translation>Le convertisseur vidéo utilisé par @@APPNAME@@ est %1, avec les bibliothèques suivantes&#xa0;: %2.</translation>
    </message>
    <message>
        <source>Version %1. Build date: %2</source>
        <translation>Version %1. Date de compilation&#xa0;: %2</translation>
    </message>
    <message>
        <source>%1 is a video converter by %2.</source>
        <translation>%1 est un convertisseur vidéo de %2.</translation>
    </message>
    <message>
        <source>Source code, license texts and build instructions for all open source libraries used with FFmpeg are available &lt;a href=&quot;@@APPSOURCEURL@@&quot;&gt;here&lt;/a&gt;.</source>
        <translation>Le code source, les textes de licence et les instructions de compilation de toutes les bibliothèques libres utilisées avec FFmpeg sont disponibles &lt;a href=&quot;@@APPSOURCEURL@@&quot;&gt;ici&lt;/a&gt;.</translation>
    </message>
    <message>
        <source>Debug log turned OFF</source>
        <translation>Journal de débogage DÉSACTIVÉ</translation>
    </message>
    <message>
        <source>Debug log turned ON - writing to %1</source>
        <translation>Journal de débogage ACTIVÉ – écrit dans %1</translation>
    </message>
</context>
<context>
    <name>AboutDialog</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
</context>
<context>
    <name>Devices</name>
    <message>
        <source>iPhone 7 and later</source>
        <translation>iPhone 7 et ultérieurs</translation>
    </message>
    <message>
        <source>iPhone 5 to iPhone 6s</source>
        <translation>iPhone 5 à iPhone 6s</translation>
    </message>
    <message>
        <source>iPhone 4 and 4S, iPad 1 and 2</source>
        <translation>iPhone 4 et 4S, iPad 1 et 2</translation>
    </message>
    <message>
        <source>iPod classic and nano</source>
        <translation>iPod classic et nano</translation>
    </message>
    <message>
        <source>Galaxy phone (S and A series)</source>
        <translation>Smartphone Galaxy (séries S et A)</translation>
    </message>
    <message>
        <source>Pixel phone</source>
        <translation>Smartphone Pixel</translation>
    </message>
    <message>
        <source>Chromecast (1st to 3rd gen)</source>
        <translation>Chromecast (1re à 3e génération)</translation>
    </message>
    <message>
        <source>Fire HD 10 tablet</source>
        <translation>Tablette Fire HD 10</translation>
    </message>
    <message>
        <source>PlayStation 5 and PS4 Pro</source>
        <translation>PlayStation 5 et PS4 Pro</translation>
    </message>
    <message>
        <source>Xbox Series X and S</source>
        <translation>Xbox Series X et S</translation>
    </message>
    <message>
        <source>Android phone or tablet</source>
        <translation>Smartphone ou tablette Android</translation>
    </message>
    <message>
        <source>Android phone (older, SD)</source>
        <translation>Smartphone Android (ancien, SD)</translation>
    </message>
    <message>
        <source>HTML5 video (MP4)</source>
        <translation>Vidéo HTML5 (MP4)</translation>
    </message>
    <message>
        <source>HTML5 video (WebM)</source>
        <translation>Vidéo HTML5 (WebM)</translation>
    </message>
    <message>
        <source>YouTube upload</source>
        <translation>Mise en ligne YouTube</translation>
    </message>
    <message>
        <source>E-mail and messaging</source>
        <translation>E-mail et messagerie</translation>
    </message>
    <message>
        <source>Audio only</source>
        <translation>Son seul</translation>
    </message>
    <message>
        <source>MP3 audio</source>
        <translation>Audio MP3</translation>
    </message>
    <message>
        <source>AAC audio (M4A)</source>
        <translation>Audio AAC (M4A)</translation>
    </message>
    <message>
        <source>Legacy devices</source>
        <translation>Anciens appareils</translation>
    </message>
    <message>
        <source>3GP phone</source>
        <translation>Téléphone 3GP</translation>
    </message>
    <message>
        <source>DVD player</source>
        <translation>Lecteur DVD</translation>
    </message>
    <message>
        <source>DivX/Xvid player (AVI)</source>
        <translation>Lecteur DivX/Xvid (AVI)</translation>
    </message>
</context>
<context>
    <name>FORMMAIN_DELETE</name>
    <message>
        <source>Only waiting or finished files can be removed from the list.</source>
        <translation>Seuls les fichiers en attente ou terminés peuvent être retirés de la liste.</translation>
    </message>
</context>
<context>
    <name>FORMMAIN_LOCKS</name>
    <message>
        <source>Could not initialize TCriticalSection object - OUT OF MEMORY. Please free some resources by stopping other applications and then try again</source>
        <translation>Impossible de créer un verrou – MÉMOIRE SATURÉE. Fermez d&apos;autres applications pour libérer de la mémoire, puis réessayez.</translation>
    </message>
</context>
<context>
    <name>FORMMAIN_QUEUE</name>
    <message>
        <source>Could not initialize DownloadQueue object - OUT OF MEMORY. Please free some resources by stopping other applications and then try again</source>
        <translation>Impossible de créer la file d&apos;attente – MÉMOIRE SATURÉE. Fermez d&apos;autres applications pour libérer de la mémoire, puis réessayez.</translation>
    </message>
</context>
<context>
    <name>FileList</name>
    <message>
        <source>standard input</source>
        <translation>entrée standard</translation>
    </message>
    <message>
        <source>cannot open the file list %1</source>
        <translation>impossible d&apos;ouvrir la liste de fichiers %1</translation>
    </message>
    <message>
        <source>cannot read the file list %1</source>
        <translation>impossible de lire la liste de fichiers %1</translation>
    </message>
    <message>
        <source>the file list %1 holds zero bytes; add --null for a list written by find -print0</source>
        <translation>la liste de fichiers %1 contient des octets nuls&#xa0;; ajoutez --null pour une liste écrite par find -print0</translation>
    </message>
    <message>
        <source>--shard takes K/N, %1, not &apos;%2&apos;</source>
        <translation>--shard prend K/N, %1, pas «&#xa0;%2&#xa0;»</translation>
    </message>
    <message>
        <source>two numbers with a slash between them</source>
        <translation>deux nombres séparés par une barre oblique</translation>
    </message>
    <message>
        <source>N at least 1</source>
        <translation>N au moins égal à 1</translation>
    </message>
    <message>
        <source>K from 0 to N-1</source>
        <translation>K de 0 à N-1</translation>
    </message>
</context>
<context>
    <name>Headless</name>
    <message>
        <source>nothing</source>
        <translation>rien</translation>
    </message>
    <message>
        <source>unknown %1 &quot;%2&quot;; offered: %3</source>
        <translation>%1 inconnu(e)&#xa0;: «&#xa0;%2&#xa0;»&#xa0;; choix possibles&#xa0;: %3</translation>
    </message>
    <message>
        <source>unknown device &quot;%1&quot;; offered:%2</source>
        <translation>appareil inconnu&#xa0;: «&#xa0;%1&#xa0;»&#xa0;; choix possibles&#xa0;:%2</translation>
    </message>
    <message>
        <source>manufacturer</source>
        <translation>fabricant</translation>
    </message>
    <message>
        <source>device</source>
        <translation>appareil</translation>
    </message>
    <message>
        <source>file format</source>
        <translation>format de fichier</translation>
    </message>
    <message>
        <source>video codec</source>
        <translation>codec vidéo</translation>
    </message>
    <message>
        <source>audio codec</source>
        <translation>codec audio</translation>
    </message>
    <message>
        <source>bit rate</source>
        <translation>débit</translation>
    </message>
    <message>
        <source>resolution</source>
        <translation>résolution</translation>
    </message>
    <message>
        <source>aspect ratio</source>
        <translation>format d&apos;image</translation>
    </message>
    <message>
        <source>no device chosen; use --manufacturer and --device (see --list-devices)</source>
        <translation>aucun appareil choisi&#xa0;; indiquez --manufacturer et --device (voir --list-devices)</translation>
    </message>
    <message>
        <source>Converting for %1 %2 into %3</source>
        <translation>Conversion pour %1 %2 dans %3</translation>
    </message>
    <message>
        <source>%1: not queued: no output format of this device matches the chosen options</source>
        <translation>%1&#xa0;: non ajouté à la file&#xa0;: aucun format de sortie de cet appareil ne correspond aux options choisies</translation>
    </message>
    <message>
        <source>Not converted:</source>
        <translation>Non convertis&#xa0;:</translation>
    </message>
    <message>
        <source>%1 converted, %2 failed, %3 stopped, %4 not queued</source>
        <translation>%1 converti(s), %2 en échec, %3 arrêté(s), %4 non ajouté(s) à la file</translation>
    </message>
    <message>
        <source>%1 converted, %2 failed, %3 not queued</source>
        <translation>%1 converti(s), %2 en échec, %3 non ajouté(s) à la file</translation>
    </message>
    <message>
        <source>stopping now</source>
        <translation>arrêt immédiat</translation>
    </message>
    <message>
        <source>interrupted, stopping the conversions</source>
        <translation>interrompu, arrêt des conversions</translation>
    </message>
    <message>
        <source>Try &apos;norvale --help&apos;.</source>
        <translation>Pour en savoir plus&#xa0;: «&#xa0;norvale --help&#xa0;».</translation>
    </message>
    <message>
        <source>Norvale %1 (built %2)</source>
        <translation>Norvale %1 (compilé le %2)</translation>
    </message>
    <message>
        <source>--output needs a folder</source>
        <translation>--output demande un dossier</translation>
    </message>
    <message>
        <source>an empty file name was given</source>
        <translation>un nom de fichier vide a été donné</translation>
    </message>
    <message>
        <source>no files to convert</source>
        <translation>aucun fichier à convertir</translation>
    </message>
    <message>
        <source>Shard %1/%2: %3 of %4 files</source>
        <translation>Part %1/%2&#xa0;: %3 fichiers sur %4</translation>
    </message>
    <message>
        <source>already converted</source>
        <translation>déjà converti</translation>
    </message>
    <message>
        <source>%1 converted, %2 already converted, %3 failed, %4 stopped, %5 not queued</source>
        <translation>%1 converti(s), %2 déjà converti(s), %3 en échec, %4 arrêté(s), %5 non ajouté(s) à la file</translation>
    </message>
    <message>
        <source>%1 converted, %2 already converted, %3 failed, %4 not queued</source>
        <translation>%1 converti(s), %2 déjà converti(s), %3 en échec, %4 non ajouté(s) à la file</translation>
    </message>
    <message>
        <source>cannot open the report %1: %2</source>
        <translation>impossible d&apos;ouvrir le rapport %1 : %2</translation>
    </message>
    <message>
        <source>it is a symbolic link</source>
        <translation>c&apos;est un lien symbolique</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>ce n&apos;est pas un fichier ordinaire</translation>
    </message>
    <message>
        <source>cannot write the report %1: %2</source>
        <translation>impossible d&apos;écrire le rapport %1 : %2</translation>
    </message>
    <message>
        <source>--max-size cannot apply to this format: %1</source>
        <translation>--max-size ne s’applique pas à ce format : %1</translation>
    </message>
    <message>
        <source>Each file at most %1</source>
        <translation>Chaque fichier au plus %1</translation>
    </message>
</context>
<context>
    <name>HeadlessOptions</name>
    <message>
        <source>option %1 needs a value</source>
        <translation>l&apos;option %1 demande une valeur</translation>
    </message>
    <message>
        <source>--files-from needs a file (&quot;-&quot; for standard input)</source>
        <translation>--files-from demande un fichier («&#xa0;-&#xa0;» pour l&apos;entrée standard)</translation>
    </message>
    <message>
        <source>--jobs takes a number from 1 to 10, not &apos;%1&apos;</source>
        <translation>--jobs prend un nombre de 1 à 10, pas «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>option inconnue %1</translation>
    </message>
    <message>
        <source>--report needs a file</source>
        <translation>--report demande un fichier</translation>
    </message>
    <message>
        <source>--max-size takes a size such as 25M or 1.5G (or none), not &apos;%1&apos;</source>
        <translation>--max-size attend une taille comme 25M ou 1.5G (ou none), pas « %1 »</translation>
    </message>
    <message>
        <source>--preview=SECONDS takes 1 to 600 seconds, not &apos;%1&apos;</source>
        <translation>--preview=SECONDES attend de 1 à 600 secondes, pas « %1 »</translation>
    </message>
</context>
<context>
    <name>Help</name>
    <message>
        <source>help.html</source>
        <translation>help_fr.html</translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>Norvale Help</source>
        <translation>Aide de Norvale</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Retour</translation>
    </message>
</context>
<context>
    <name>MSG_CONVERTER_NOT_A_NAME</name>
    <message>
        <source>A converter in profiles.txt must be a program name without a folder (it is looked for in 3rdparty/ beside Norvale, then on PATH). These formats are left out:</source>
        <translation>Un convertisseur dans profiles.txt doit être un nom de programme sans dossier (il est cherché dans 3rdparty/ à côté de Norvale, puis dans le PATH). Ces formats sont laissés de côté&#xa0;:</translation>
    </message>
</context>
<context>
    <name>MSG_EXTENSION_NOT_PLAIN</name>
    <message>
        <source>A file format (ext) in profiles.txt must be the output file&apos;s extension without the dot: 1 to 8 letters and digits. These formats are left out:</source>
        <translation>Un format de fichier (ext) dans profiles.txt doit être l&apos;extension du fichier de sortie sans le point&#xa0;: 1 à 8 lettres et chiffres. Ces formats sont laissés de côté&#xa0;:</translation>
    </message>
</context>
<context>
    <name>MSG_NOTICE</name>
    <message>
        <source>Notice</source>
        <translation>Information</translation>
    </message>
</context>
<context>
    <name>MSG_NO_OUTPUT_FORMATS</name>
    <message>
        <source>No output formats found for device</source>
        <translation>Aucun format de sortie trouvé pour l&apos;appareil</translation>
    </message>
</context>
<context>
    <name>MSG_PROFILES_MISSING</name>
    <message>
        <source>Profiles file &apos;profiles.txt&apos; missing</source>
        <translation>Le fichier de profils «&#xa0;profiles.txt&#xa0;» est introuvable</translation>
    </message>
</context>
<context>
    <name>MSG_PROFILE_LINE</name>
    <message>
        <source>line</source>
        <translation>ligne</translation>
    </message>
</context>
<context>
    <name>MSG_SELECT_DEVICE</name>
    <message>
        <source>Please select a manufacturer and device before adding your video files</source>
        <translation>Choisissez un fabricant et un appareil avant d&apos;ajouter vos fichiers vidéo</translation>
    </message>
</context>
<context>
    <name>MSG_WARNING</name>
    <message>
        <source>Warning</source>
        <translation>Avertissement</translation>
    </message>
</context>
<context>
    <name>MainForm</name>
    <message>
        <source>1 file is still converting. Stop it and quit?</source>
        <translation>1 fichier est encore en cours de conversion. L&apos;arrêter et quitter&#xa0;?</translation>
    </message>
    <message>
        <source>%1 files are still converting. Stop them and quit?</source>
        <translation>%1 fichiers sont encore en cours de conversion. Les arrêter et quitter&#xa0;?</translation>
    </message>
    <message>
        <source>1 file is waiting. Stop it and quit?</source>
        <translation>1 fichier est en attente. L&apos;arrêter et quitter&#xa0;?</translation>
    </message>
    <message>
        <source>%1 files are waiting. Stop them and quit?</source>
        <translation>%1 fichiers sont en attente. Les arrêter et quitter&#xa0;?</translation>
    </message>
    <message>
        <source>1 file is converting and 1 is waiting. Stop them and quit?</source>
        <translation>1 fichier est en cours de conversion et 1 en attente. Les arrêter et quitter&#xa0;?</translation>
    </message>
    <message>
        <source>1 file is converting and %1 are waiting. Stop them and quit?</source>
        <translation>1 fichier est en cours de conversion et %1 en attente. Les arrêter et quitter&#xa0;?</translation>
    </message>
    <message>
        <source>%1 files are converting and 1 is waiting. Stop them and quit?</source>
        <translation>%1 fichiers sont en cours de conversion et 1 en attente. Les arrêter et quitter&#xa0;?</translation>
    </message>
    <message>
        <source>%1 files are converting and %2 are waiting. Stop them and quit?</source>
        <translation>%1 fichiers sont en cours de conversion et %2 en attente. Les arrêter et quitter&#xa0;?</translation>
    </message>
    <message>
        <source>Stop and quit</source>
        <translation>Arrêter et quitter</translation>
    </message>
    <message>
        <source>Keep converting</source>
        <translation>Continuer la conversion</translation>
    </message>
    <message>
        <source>Video Files</source>
        <translation>Fichiers vidéo</translation>
    </message>
    <message>
        <source>All Files</source>
        <translation>Tous les fichiers</translation>
    </message>
    <message>
        <source>Select files to convert</source>
        <translation>Choisir les fichiers à convertir</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is still converting. Stop it?</source>
        <translation>«&#xa0;%1&#xa0;» est encore en cours de conversion. L&apos;arrêter&#xa0;?</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>The converter did not run for this file.</source>
        <translation>Le convertisseur n&apos;a pas été lancé pour ce fichier.</translation>
    </message>
    <message>
        <source>The converter&apos;s last lines of output:</source>
        <translation>Les dernières lignes affichées par le convertisseur&#xa0;:</translation>
    </message>
    <message>
        <source>The converted file is no longer there:</source>
        <translation>Le fichier converti n&apos;existe plus&#xa0;:</translation>
    </message>
    <message>
        <source>Could not open %1</source>
        <translation>Impossible d&apos;ouvrir %1</translation>
    </message>
    <message>
        <source>Norvale opens files with xdg-open, which could not be started. Installing the xdg-utils package provides it.</source>
        <translation>Norvale ouvre les fichiers avec xdg-open, qui n&apos;a pas pu être lancé. Il est fourni par le paquet xdg-utils.</translation>
    </message>
    <message>
        <source>The help page (help.html) was not found beside Norvale or in its data folder.</source>
        <translation>La page d&apos;aide (help.html) est introuvable, ni à côté de Norvale ni dans son dossier de données.</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 Mo</translation>
    </message>
    <message>
        <source>Converting</source>
        <translation>Conversion en cours</translation>
    </message>
    <message>
        <source>Saved as %1</source>
        <translation>Enregistré sous %1</translation>
    </message>
    <message>
        <source>about %1 left</source>
        <translation>environ %1 restantes</translation>
    </message>
    <message>
        <source>1 file converted</source>
        <translation>1 fichier converti</translation>
    </message>
    <message>
        <source>%1 files converted</source>
        <translation>%1 fichiers convertis</translation>
    </message>
    <message>
        <source>%1 failed</source>
        <translation>%1 en échec</translation>
    </message>
    <message>
        <source>%1 stopped</source>
        <translation>%1 arrêté(s)</translation>
    </message>
    <message>
        <source>Converting videos</source>
        <translation>Conversion de vidéos</translation>
    </message>
    <message>
        <source>Saved in %1</source>
        <translation>Enregistré dans %1</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>Ouvrir le dossier</translation>
    </message>
    <message>
        <source>Continue converting 1 file?</source>
        <translation>Reprendre la conversion de 1 fichier&#xa0;?</translation>
    </message>
    <message>
        <source>Continue converting %1 files?</source>
        <translation>Reprendre la conversion de %1 fichiers&#xa0;?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Oui</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Non</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>et %1 autres</translation>
    </message>
    <message>
        <source>The list of files left to convert at the last quit could not be read.</source>
        <translation>La liste des fichiers restant à convertir, enregistrée à la dernière fermeture, n&apos;a pas pu être lue.</translation>
    </message>
    <message>
        <source>The list of files left to convert at the last quit holds %1 files, more than Norvale restores at once (%2).</source>
        <translation>La liste des fichiers restant à convertir, enregistrée à la dernière fermeture, contient %1 fichiers, plus que Norvale n&apos;en restaure en une fois (%2).</translation>
    </message>
    <message>
        <source>It could not be moved aside: %1</source>
        <translation>Elle n&apos;a pas pu être mise de côté&#xa0;: %1</translation>
    </message>
    <message>
        <source>It was kept as %1</source>
        <translation>Elle a été conservée sous %1</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is already in the list and was not added again.</source>
        <translation>«&#xa0;%1&#xa0;» est déjà dans la liste et n&apos;a pas été ajouté une seconde fois.</translation>
    </message>
    <message>
        <source>%1 files are already in the list and were not added again: %2.</source>
        <translation>%1 fichiers sont déjà dans la liste et n&apos;ont pas été ajoutés une seconde fois&#xa0;: %2.</translation>
    </message>
    <message>
        <source>Size limit</source>
        <translation>Taille maximale</translation>
    </message>
    <message>
        <source>The largest file to make, e.g. 25 MB or 1.5 GB:</source>
        <translation>Le plus gros fichier à créer, par ex. 25 MB ou 1.5 GB :</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a size. Write a number with MB or GB, e.g. 25 MB.</source>
        <translation>« %1 » n’est pas une taille. Écrivez un nombre avec MB ou GB, par ex. 25 MB.</translation>
    </message>
    <message>
        <source>Could not make the folder for previews: %1</source>
        <translation>Impossible de créer le dossier des aperçus : %1</translation>
    </message>
    <message>
        <source>Add a video to the list first: the preview shows ten seconds of it.</source>
        <translation>Ajoutez d’abord une vidéo à la liste : l’aperçu en montre dix secondes.</translation>
    </message>
    <message>
        <source>A preview is being made; the next one can start when it is done.</source>
        <translation>Un aperçu est en cours ; le suivant pourra commencer quand il sera terminé.</translation>
    </message>
    <message>
        <source>This video is being converted. Preview it when it is done, or select another.</source>
        <translation>Cette vidéo est en cours de conversion. Prévisualisez-la une fois terminée, ou choisissez-en une autre.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>video converter</source>
        <translation>convertisseur vidéo</translation>
    </message>
    <message>
        <source>Videos to convert</source>
        <translation>Vidéos à convertir</translation>
    </message>
    <message>
        <source>Add file(s)</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Delete from list</source>
        <translation>Retirer</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Show videos</source>
        <translation>Mes vidéos</translation>
    </message>
    <message>
        <source>Save to folder</source>
        <translation>Enregistrer dans le dossier</translation>
    </message>
    <message>
        <source>Select folder to save videos to</source>
        <translation>Choisir le dossier où enregistrer les vidéos</translation>
    </message>
    <message>
        <source>Follow us</source>
        <translation>Suivez-nous</translation>
    </message>
    <message>
        <source>Click to visit our Facebook page</source>
        <translation>Cliquez pour visiter notre page Facebook</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>Advanced options</source>
        <translation>Options avancées</translation>
    </message>
    <message>
        <source>Manufacturer</source>
        <translation>Fabricant</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Appareil</translation>
    </message>
    <message>
        <source>File format</source>
        <translation>Format de fichier</translation>
    </message>
    <message>
        <source>Video codec</source>
        <translation>Codec vidéo</translation>
    </message>
    <message>
        <source>Audio codec</source>
        <translation>Codec audio</translation>
    </message>
    <message>
        <source>Kbps</source>
        <translation>kbit/s</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Résolution</translation>
    </message>
    <message>
        <source>Aspect ratio</source>
        <translation>Format d&apos;image</translation>
    </message>
    <message>
        <source>Add files</source>
        <translation>Ajouter des fichiers</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Add video</source>
        <translation>Ajouter une vidéo</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>Details…</source>
        <translation>Détails…</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>Show in folder</source>
        <translation>Afficher dans le dossier</translation>
    </message>
    <message>
        <source>Convert again</source>
        <translation>Convertir à nouveau</translation>
    </message>
    <message>
        <source>Clear finished</source>
        <translation>Retirer les terminés</translation>
    </message>
    <message>
        <source>Clear queued</source>
        <translation>Retirer les fichiers en attente</translation>
    </message>
    <message>
        <source>The video bit rate at most, in kilobits per second. A simple or small picture needs less, and its file gets less.</source>
        <translation>Le débit vidéo au plus, en kilobits par seconde. Une image simple ou petite demande moins, et son fichier reçoit moins.</translation>
    </message>
    <message>
        <source>The picture size at most. A smaller video is not enlarged, and the picture keeps its shape: black bars fill the rest.</source>
        <translation>La taille d’image au plus. Une vidéo plus petite n’est pas agrandie, et l’image garde sa forme : des bandes noires complètent le reste.</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
    <message>
        <source>No limit</source>
        <translation>Sans limite</translation>
    </message>
    <message>
        <source>Custom…</source>
        <translation>Personnalisée…</translation>
    </message>
    <message>
        <source>Size limit</source>
        <translation>Taille maximale</translation>
    </message>
    <message>
        <source>Each converted file at most this large, for mail or a chat (1 MB = 1,000,000 bytes). The picture gets the most the limit allows, made smaller only when it would look poor.</source>
        <translation>Chaque fichier converti au plus de cette taille, pour un courriel ou une messagerie (1 MB = 1 000 000 octets). L’image reçoit tout ce que la limite permet et n’est réduite que si elle serait sinon de piètre qualité.</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Aperçu</translation>
    </message>
    <message>
        <source>Converts ten seconds from the middle of the selected video (or the first) with the choices made here, and plays them.</source>
        <translation>Convertit dix secondes du milieu de la vidéo sélectionnée (ou de la première) avec les choix faits ici, et les lit.</translation>
    </message>
</context>
<context>
    <name>NoticeWindow</name>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
</context>
<context>
    <name>Overview</name>
    <message>
        <source>%1 of %2 done</source>
        <translation>%1 sur %2 terminé(s)</translation>
    </message>
    <message>
        <source>%1 converting</source>
        <translation>%1 en conversion</translation>
    </message>
    <message>
        <source>%1 waiting</source>
        <translation>%1 en attente</translation>
    </message>
    <message>
        <source>%1 failed</source>
        <translation>%1 en échec</translation>
    </message>
    <message>
        <source>%1 stopped</source>
        <translation>%1 arrêté(s)</translation>
    </message>
    <message>
        <source>about %1 left</source>
        <translation>environ %1 restantes</translation>
    </message>
</context>
<context>
    <name>PlaceholderPicture</name>
    <message>
        <source>Add your videos</source>
        <translation>Ajoutez vos vidéos</translation>
    </message>
    <message>
        <source>Choose the manufacturer and the device below, then add your video files.</source>
        <translation>Choisissez le fabricant et l&apos;appareil ci-dessous, puis ajoutez vos fichiers vidéo.</translation>
    </message>
    <message>
        <source>Convert videos for your device</source>
        <translation>Convertissez vos vidéos pour votre appareil</translation>
    </message>
</context>
<context>
    <name>QueueListWidget</name>
    <message>
        <source>Video</source>
        <translation>Vidéo</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Progrès</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
</context>
<context>
    <name>SETTINGS_NOT_SAVED</name>
    <message>
        <source>Your settings could not be saved to</source>
        <translation>Vos paramètres n&apos;ont pas pu être enregistrés dans</translation>
    </message>
</context>
<context>
    <name>SETTINGS_NOT_SAVED_2</name>
    <message>
        <source>They apply until Norvale is closed.</source>
        <translation>Ils s&apos;appliquent jusqu&apos;à la fermeture de Norvale.</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Default Quality (don&apos;t try to find better quality)</source>
        <translation>Qualité par défaut (ne pas chercher mieux)</translation>
    </message>
    <message>
        <source>Normal Quality (NQ)</source>
        <translation>Qualité normale (NQ)</translation>
    </message>
    <message>
        <source>High Quality (HQ) if available, NQ if not</source>
        <translation>Haute qualité (HQ) si disponible, sinon NQ</translation>
    </message>
    <message>
        <source>High Definition (720p HD) if available, HQ if not</source>
        <translation>Haute définition (720p HD) si disponible, sinon HQ</translation>
    </message>
    <message>
        <source>High Definition (1080p HD) if available, 720p HD if not</source>
        <translation>Haute définition (1080p HD) si disponible, sinon 720p HD</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>Settings</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source> General </source>
        <translation> Général </translation>
    </message>
    <message>
        <source>Extras</source>
        <translation>Extras</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source> Conversions </source>
        <translation> Conversions </translation>
    </message>
    <message>
        <source>Conversions at once</source>
        <translation>Conversions simultanées</translation>
    </message>
    <message>
        <source> Converted files </source>
        <translation> Fichiers convertis </translation>
    </message>
    <message>
        <source>Keep a copy of the original (unconverted) file</source>
        <translation>Garder une copie du fichier d&apos;origine (non converti)</translation>
    </message>
    <message>
        <source>Overwrite existing files</source>
        <translation>Remplacer les fichiers existants</translation>
    </message>
    <message>
        <source>Video Quality</source>
        <translation>Qualité vidéo</translation>
    </message>
    <message>
        <source>Save original files to folder</source>
        <translation>Enregistrer les fichiers d&apos;origine dans le dossier</translation>
    </message>
    <message>
        <source>Save converted files to folder</source>
        <translation>Enregistrer les fichiers convertis dans le dossier</translation>
    </message>
    <message>
        <source> Browser integration </source>
        <translation> Intégration au navigateur </translation>
    </message>
    <message>
        <source>Add Download button to Internet Explorer</source>
        <translation>Ajouter un bouton de téléchargement à Internet Explorer</translation>
    </message>
    <message>
        <source>Add Download button to Firefox</source>
        <translation>Ajouter un bouton de téléchargement à Firefox</translation>
    </message>
    <message>
        <source>Not available in this version of Norvale</source>
        <translation>Non disponible dans cette version de Norvale</translation>
    </message>
    <message>
        <source>You must be logged in as administrator
to change these options</source>
        <translation>Vous devez être connecté en administrateur
pour modifier ces options</translation>
    </message>
    <message>
        <source>Browse…</source>
        <translation>Parcourir…</translation>
    </message>
    <message>
        <source>Select folder to save videos to</source>
        <translation>Choisir le dossier où enregistrer les vidéos</translation>
    </message>
</context>
<context>
    <name>Status</name>
    <message>
        <source>Queued</source>
        <translation>En attente</translation>
    </message>
    <message>
        <source>Converting</source>
        <translation>Conversion en cours</translation>
    </message>
    <message>
        <source>Conversion done</source>
        <translation>Conversion terminée</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Arrêté</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <source>Done (copied, no quality lost)</source>
        <translation>Terminé (copié, sans perte de qualité)</translation>
    </message>
    <message>
        <source>Done (subtitles not kept)</source>
        <translation>Terminé (sous-titres non conservés)</translation>
    </message>
    <message>
        <source>Done (copied, no quality lost; subtitles not kept)</source>
        <translation>Terminé (copié, sans perte de qualité&#xa0;; sous-titres non conservés)</translation>
    </message>
    <message>
        <source>Problem handling video</source>
        <translation>Problème lors du traitement de la vidéo</translation>
    </message>
    <message>
        <source>The converter stopped making progress</source>
        <translation>Le convertisseur n&apos;avance plus</translation>
    </message>
    <message>
        <source>Lost track of the converter</source>
        <translation>Le convertisseur ne répond plus</translation>
    </message>
    <message>
        <source>No space left on device</source>
        <translation>Plus d&apos;espace libre sur le disque</translation>
    </message>
    <message>
        <source>Disk quota exceeded</source>
        <translation>Quota disque dépassé</translation>
    </message>
    <message>
        <source>The converter could not finish writing the file</source>
        <translation>Le convertisseur n&apos;a pas pu finir d&apos;écrire le fichier</translation>
    </message>
    <message>
        <source>Input/Output names are the same</source>
        <translation>Les fichiers d&apos;entrée et de sortie ont le même nom</translation>
    </message>
    <message>
        <source>The converter wrote no output file</source>
        <translation>Le convertisseur n&apos;a écrit aucun fichier</translation>
    </message>
    <message>
        <source>The converter wrote an empty file</source>
        <translation>Le convertisseur a écrit un fichier vide</translation>
    </message>
    <message>
        <source>The converter wrote an incomplete file</source>
        <translation>Le convertisseur a écrit un fichier incomplet</translation>
    </message>
    <message>
        <source>The converted file has no picture</source>
        <translation>Le fichier converti n&apos;a pas d&apos;image</translation>
    </message>
    <message>
        <source>The converted file has no sound</source>
        <translation>Le fichier converti n&apos;a pas de son</translation>
    </message>
    <message>
        <source>The file does not exist</source>
        <translation>Le fichier n&apos;existe pas</translation>
    </message>
    <message>
        <source>This is a folder, not a video file</source>
        <translation>C&apos;est un dossier, pas un fichier vidéo</translation>
    </message>
    <message>
        <source>This is a pipe, not a video file</source>
        <translation>C&apos;est un tube (pipe), pas un fichier vidéo</translation>
    </message>
    <message>
        <source>This is a device or special file, not a video file</source>
        <translation>C&apos;est un périphérique ou un fichier spécial, pas un fichier vidéo</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>Permission refusée</translation>
    </message>
    <message>
        <source>Not a video file, or the file is damaged</source>
        <translation>Ce n&apos;est pas un fichier vidéo, ou le fichier est endommagé</translation>
    </message>
    <message>
        <source>Reading the file…</source>
        <translation>Lecture du fichier…</translation>
    </message>
    <message>
        <source>The file is empty</source>
        <translation>Le fichier est vide</translation>
    </message>
    <message>
        <source>This file has no picture or sound</source>
        <translation>Ce fichier ne contient ni image ni son</translation>
    </message>
    <message>
        <source>Permission denied: %1</source>
        <translation>Permission refusée&#xa0;: %1</translation>
    </message>
    <message>
        <source>This ffmpeg has no encoder for %1</source>
        <translation>Ce ffmpeg n&apos;a pas d&apos;encodeur pour %1</translation>
    </message>
    <message>
        <source>Could not run %1</source>
        <translation>Impossible de lancer %1</translation>
    </message>
    <message>
        <source>Converter exited with code %1</source>
        <translation>Le convertisseur a quitté avec le code %1</translation>
    </message>
    <message>
        <source>Converter ended by signal %1</source>
        <translation>Le convertisseur a été arrêté par le signal %1</translation>
    </message>
    <message>
        <source>Error: %1</source>
        <translation>Erreur&#xa0;: %1</translation>
    </message>
    <message>
        <source>It does not exist (any more).</source>
        <translation>Il n&apos;existe pas (ou plus).</translation>
    </message>
    <message>
        <source>No program to open it was found. Installing a video player (or a desktop environment) provides one.</source>
        <translation>Aucun programme pour l&apos;ouvrir n&apos;a été trouvé. Un lecteur vidéo (ou un environnement de bureau) en fournit un.</translation>
    </message>
    <message>
        <source>The program set to open it failed, or none is set for this type of file.</source>
        <translation>Le programme choisi pour l&apos;ouvrir a échoué, ou aucun n&apos;est choisi pour ce type de fichier.</translation>
    </message>
    <message>
        <source>xdg-open could not be run.</source>
        <translation>xdg-open n&apos;a pas pu être lancé.</translation>
    </message>
    <message>
        <source>Could not save %1</source>
        <translation>Enregistrement impossible&#xa0;: %1</translation>
    </message>
    <message>
        <source>Done (already converted)</source>
        <translation>Terminé (déjà converti)</translation>
    </message>
    <message>
        <source>The file does not say how long it is, so it cannot be fitted under a size limit</source>
        <translation>Le fichier n’indique pas sa durée : il ne peut donc pas tenir sous une taille maximale</translation>
    </message>
    <message>
        <source>This format holds sound only: its bit rate decides its size</source>
        <translation>Ce format ne contient que du son : son débit décide de sa taille</translation>
    </message>
    <message>
        <source>A DVD&apos;s picture and bit rate are fixed by the disc</source>
        <translation>L’image et le débit d’un DVD sont fixés par le disque</translation>
    </message>
    <message>
        <source>Done (copied, cut at a key frame)</source>
        <translation>Terminé (copié, coupé sur une image clé)</translation>
    </message>
    <message>
        <source>Preview…</source>
        <translation>Aperçu…</translation>
    </message>
    <message>
        <source>The file does not say how long it is, so no stretch of it can be previewed</source>
        <translation>Le fichier n’indique pas sa durée : aucun extrait ne peut en être prévisualisé</translation>
    </message>
    <message>
        <source>Preview failed: %1</source>
        <translation>Échec de l’aperçu : %1</translation>
    </message>
</context>
<context>
    <name>SuggestPlayer</name>
    <message>
        <source>You need a video player</source>
        <translation>Il vous faut un lecteur vidéo</translation>
    </message>
    <message>
        <source>You downloaded a file it seems like you cannot play.</source>
        <translation>Vous avez téléchargé un fichier que vous ne pouvez apparemment pas lire.</translation>
    </message>
    <message>
        <source>You have just downloaded a file in @EXT@ format, and it seems like you do not have a player on your system that can play this type of file. We have a player that can play almost all movie and audio formats, including @EXT@ - it&apos;s called Orvex. Orvex is 100% free.</source>
        <translation>Vous venez de télécharger un fichier au format @EXT@, et il semble qu&apos;aucun lecteur de votre système ne sache lire ce type de fichier. Nous avons un lecteur qui lit presque tous les formats vidéo et audio, dont @EXT@&#xa0;: il s&apos;appelle Orvex. Orvex est entièrement gratuit.</translation>
    </message>
    <message>
        <source>Click here to download Orvex to be able to play your @EXT@ file</source>
        <translation>Cliquez ici pour télécharger Orvex et lire votre fichier @EXT@</translation>
    </message>
    <message>
        <source>Do you want to try a new, free video player?</source>
        <translation>Voulez-vous essayer un nouveau lecteur vidéo gratuit&#xa0;?</translation>
    </message>
    <message>
        <source>Your current video player can probably play the file you downloaded, but ...</source>
        <translation>Votre lecteur vidéo actuel peut sans doute lire le fichier téléchargé, mais…</translation>
    </message>
    <message>
        <source>You have just downloaded a file in @EXT@ format, and it seems like you already have a player that can play it.We also have a player that can play almost all movie and audio formats, including @EXT@ - it&apos;s called Orvex. Orvex is 100% free and you are welcome to try it.</source>
        <translation>Vous venez de télécharger un fichier au format @EXT@, et il semble que vous ayez déjà un lecteur capable de le lire. Nous avons aussi un lecteur qui lit presque tous les formats vidéo et audio, dont @EXT@&#xa0;: il s&apos;appelle Orvex. Orvex est entièrement gratuit, n&apos;hésitez pas à l&apos;essayer.</translation>
    </message>
    <message>
        <source>Click here to download Orvex to play your @EXT@ file</source>
        <translation>Cliquez ici pour télécharger Orvex et lire votre fichier @EXT@</translation>
    </message>
    <message>
        <source>Do not suggest a player for this type of file again</source>
        <translation>Ne plus proposer de lecteur pour ce type de fichier</translation>
    </message>
</context>
<context>
    <name>SuggestPlayerDialog</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>Usage</name>
    <message>
        <source>Usage: norvale --headless [OPTIONS] FILE...
</source>
        <translation>Usage&#xa0;: norvale --headless [OPTIONS] FICHIER...
</translation>
    </message>
    <message>
        <source>   or: norvale --headless [OPTIONS] --files-from LIST [FILE...]
</source>
        <translation>   ou&#xa0;: norvale --headless [OPTIONS] --files-from LISTE [FICHIER...]
</translation>
    </message>
    <message>
        <source>Converts each FILE for the chosen device without opening a window.
</source>
        <translation>Convertit chaque FICHIER pour l&apos;appareil choisi, sans ouvrir de fenêtre.
</translation>
    </message>
    <message>
        <source>Choices not given keep what was last chosen in the window.
</source>
        <translation>Les choix non indiqués restent ceux faits en dernier dans la fenêtre.
</translation>
    </message>
    <message>
        <source>  --manufacturer TEXT   device maker, e.g. &quot;Apple&quot;
</source>
        <translation>  --manufacturer TEXTE  fabricant de l&apos;appareil, par ex. «&#xa0;Apple&#xa0;»
</translation>
    </message>
    <message>
        <source>  --device TEXT         device model
</source>
        <translation>  --device TEXTE        modèle de l&apos;appareil
</translation>
    </message>
    <message>
        <source>  --format TEXT         file format (advanced options)
</source>
        <translation>  --format TEXTE        format de fichier (options avancées)
</translation>
    </message>
    <message>
        <source>  --video-codec TEXT    video codec
</source>
        <translation>  --video-codec TEXTE   codec vidéo
</translation>
    </message>
    <message>
        <source>  --audio-codec TEXT    audio codec
</source>
        <translation>  --audio-codec TEXTE   codec audio
</translation>
    </message>
    <message>
        <source>  --kbps TEXT           bit rate
</source>
        <translation>  --kbps TEXTE          débit
</translation>
    </message>
    <message>
        <source>  --resolution TEXT     resolution, e.g. 1280x720
</source>
        <translation>  --resolution TEXTE    résolution, par ex. 1280x720
</translation>
    </message>
    <message>
        <source>  --aspect TEXT         aspect ratio, e.g. 16:9
</source>
        <translation>  --aspect TEXTE        format d&apos;image, par ex. 16:9
</translation>
    </message>
    <message>
        <source>  --output DIR          output folder for this run (default: the saved one)
</source>
        <translation>  --output DOSSIER      dossier de sortie pour cette fois (sinon celui enregistré)
</translation>
    </message>
    <message>
        <source>  --jobs N              conversions at once for this run, 1 to 10
</source>
        <translation>  --jobs N              conversions simultanées pour cette fois, de 1 à 10
</translation>
    </message>
    <message>
        <source>  --overwrite           replace existing output files
</source>
        <translation>  --overwrite           remplacer les fichiers de sortie existants
</translation>
    </message>
    <message>
        <source>  --no-overwrite        keep them and write name_1, name_2 ... instead
</source>
        <translation>  --no-overwrite        les garder et écrire plutôt nom_1, nom_2...
</translation>
    </message>
    <message>
        <source>  --files-from LIST     also convert the files named in LIST, one a line
</source>
        <translation>  --files-from LISTE    convertir aussi les fichiers nommés dans LISTE, un par ligne
</translation>
    </message>
    <message>
        <source>                        (empty lines skipped, a final &quot;\r&quot; dropped); &quot;-&quot; reads
</source>
        <translation>                        (lignes vides ignorées, &quot;\r&quot; final supprimé)&#xa0;; &quot;-&quot; lit
</translation>
    </message>
    <message>
        <source>                        standard input; may be given more than once
</source>
        <translation>                        l&apos;entrée standard&#xa0;; peut être donné plusieurs fois
</translation>
    </message>
    <message>
        <source>  --null                the lists&apos; names end with a zero byte instead
</source>
        <translation>  --null                les noms des listes se terminent plutôt par un octet nul
</translation>
    </message>
    <message>
        <source>                        (find -print0); names are then taken exactly
</source>
        <translation>                        (find -print0)&#xa0;; les noms sont alors pris tels quels
</translation>
    </message>
    <message>
        <source>  --shard K/N           convert only the files at positions K, K+N, K+2N ...
</source>
        <translation>  --shard K/N           ne convertir que les fichiers aux positions K, K+N, K+2N...
</translation>
    </message>
    <message>
        <source>                        (from 0; 0 &lt;= K &lt; N) of the FILEs followed by the
</source>
        <translation>                        (à partir de 0&#xa0;; 0 &lt;= K &lt; N) des FICHIERs suivis des
</translation>
    </message>
    <message>
        <source>                        lists, in that order: N runs given the same list
</source>
        <translation>                        listes, dans cet ordre&#xa0;: N exécutions avec la même liste
</translation>
    </message>
    <message>
        <source>                        share it out, each file to exactly one of them
</source>
        <translation>                        se la partagent, chaque fichier à une seule d&apos;entre elles
</translation>
    </message>
    <message>
        <source>  --list-devices        print one &quot;manufacturer|device&quot; line per device
</source>
        <translation>  --list-devices        afficher une ligne &quot;fabricant|appareil&quot; par appareil
</translation>
    </message>
    <message>
        <source>  --help, --version
</source>
        <translation>  --help, --version
</translation>
    </message>
    <message>
        <source>Exit status: 0 when every file was converted, 1 when a file was refused or
</source>
        <translation>Code de sortie&#xa0;: 0 si chaque fichier a été converti, 1 si un fichier a été refusé
</translation>
    </message>
    <message>
        <source>failed, 2 for a usage error or a list that cannot be read.
</source>
        <translation>ou a échoué, 2 pour une erreur d&apos;utilisation ou une liste illisible.
</translation>
    </message>
    <message>
        <source>  --resume              skip each file already converted into the output folder
</source>
        <translation>  --resume              passer chaque fichier déjà converti dans le dossier de
</translation>
    </message>
    <message>
        <source>                        with the same choices and checked there; outputs are
</source>
        <translation>                        sortie avec les mêmes choix et vérifié ; les fichiers
</translation>
    </message>
    <message>
        <source>                        recorded in the folder&apos;s .norvale-manifest.jsonl
</source>
        <translation>                        produits sont notés dans .norvale-manifest.jsonl
</translation>
    </message>
    <message>
        <source>  --report FILE         add to FILE one JSON line per file as it ends: source,
</source>
        <translation>  --report FICHIER      ajouter à FICHIER une ligne JSON par fichier terminé :
</translation>
    </message>
    <message>
        <source>                        output, status (converted, copied, skipped, failed,
</source>
        <translation>                        source, output, status (converted, copied, skipped,
</translation>
    </message>
    <message>
        <source>                        stopped), reason, seconds, bytes_in, bytes_out
</source>
        <translation>                        failed, stopped), reason, seconds, bytes_in, bytes_out
</translation>
    </message>
    <message>
        <source>  --max-size SIZE       make each file at most SIZE: 25M, 1.5G, 800k (1 MB is
</source>
        <translation>  --max-size TAILLE     chaque fichier au plus TAILLE : 25M, 1.5G, 800k (1 MB vaut
</translation>
    </message>
    <message>
        <source>                        1,000,000 bytes; MiB and GiB too); the picture gets the
</source>
        <translation>                        1 000 000 octets ; MiB et GiB aussi) ; l’image reçoit
</translation>
    </message>
    <message>
        <source>                        most the size allows; &quot;none&quot; for no limit
</source>
        <translation>                        tout ce que la taille permet ; « none » : sans limite
</translation>
    </message>
    <message>
        <source>  --preview[=SECONDS]   convert only SECONDS (10) from the middle of each file,
</source>
        <translation>  --preview[=SECONDES]  ne convertir que SECONDES (10) du milieu de chaque fichier,
</translation>
    </message>
    <message>
        <source>                        as NAME (preview).EXT, to see the result first
</source>
        <translation>                        en NOM (preview).EXT, pour voir le résultat d’abord
</translation>
    </message>
</context>
<context>
    <name>WindowApp</name>
    <message>
        <source>norvale: no display to open the window on.
To convert without a window: norvale --headless --manufacturer ... --device ... FILE...
</source>
        <translation>norvale&#xa0;: aucun écran où ouvrir la fenêtre.
Pour convertir sans fenêtre&#xa0;: norvale --headless --manufacturer ... --device ... FICHIER...
</translation>
    </message>
    <message>
        <source>norvale: the window could not be opened.
</source>
        <translation>norvale: La fenêtre n&apos;a pas pu s&apos;ouvrir.
</translation>
    </message>
    <message>
        <source>The window ended on an unknown error.</source>
        <translation>La fenêtre s&apos;est fermée sur une erreur inconnue.</translation>
    </message>
</context>
</TS>
