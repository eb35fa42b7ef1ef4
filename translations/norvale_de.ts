<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>About</name>
    <message>
        <source>BSD license</source>
        <translation>BSD-Lizenz</translation>
    </message>
    <message>
        <source>Modified BSD license</source>
        <translation>modifizierte BSD-Lizenz</translation>
    </message>
    <message>
        <source>The video converter used in @@APPNAME@@ is %1 (not found).</source>
        <translation>Der Videokonverter von @@APPNAME@@ ist %1 (nicht gefunden).</translation>
    </message>
    <message>
        <source>The video converter used in @@APPNAME@@ is %1.</source>
        <translation>Der Videokonverter von @@APPNAME@@ ist %1.</translation>
    </message>
    <message>
        <source>The video converter used in @@APPNAME@@ is %1 using the following libraries: %2.</source>
        <translation>Der Videokonverter von @@APPNAME@@ ist %1 mit folgenden Bibliotheken: %2.</translation>
    </message>
    <message>
        <source>Version %1. Build date: %2</source>
        <translation>Version %1. Erstellt am: %2</translation>
    </message>
    <message>
        <source>%1 is a video converter by %2.</source>
        <translation>%1 ist ein Videokonverter von %2.</translation>
    </message>
    <message>
        <source>Source code, license texts and build instructions for all open source libraries used with FFmpeg are available &lt;a href=&quot;@@APPSOURCEURL@@&quot;&gt;here&lt;/a&gt;.</source>
        <translation>Quellcode, Lizenztexte und Bauanleitungen für alle mit FFmpeg verwendeten Open-Source-Bibliotheken gibt es &lt;a href=&quot;@@APPSOURCEURL@@&quot;&gt;hier&lt;/a&gt;.</translation>
    </message>
    <message>
        <source>Debug log turned OFF</source>
        <translation>Fehlerprotokoll AUS</translation>
    </message>
    <message>
        <source>Debug log turned ON - writing to %1</source>
        <translation>Fehlerprotokoll EIN – es wird nach %1 geschrieben</translation>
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
        <translation>Über Norvale</translation>
    </message>
</context>
<context>
    <name>Devices</name>
    <message>
        <source>iPhone 7 and later</source>
        <translation>iPhone 7 und neuer</translation>
    </message>
    <message>
        <source>iPhone 5 to iPhone 6s</source>
        <translation>iPhone 5 bis iPhone 6s</translation>
    </message>
    <message>
        <source>iPhone 4 and 4S, iPad 1 and 2</source>
        <translation>iPhone 4 und 4S, iPad 1 und 2</translation>
    </message>
    <message>
        <source>iPod classic and nano</source>
        <translation>iPod classic und nano</translation>
    </message>
    <message>
        <source>Galaxy phone (S and A series)</source>
        <translation>Galaxy-Smartphone (S- und A-Serie)</translation>
    </message>
    <message>
        <source>Pixel phone</source>
        <translation>Pixel-Smartphone</translation>
    </message>
    <message>
        <source>Chromecast (1st to 3rd gen)</source>
        <translation>Chromecast (1. bis 3. Generation)</translation>
    </message>
    <message>
        <source>Fire HD 10 tablet</source>
        <translation>Fire HD 10 Tablet</translation>
    </message>
    <message>
        <source>PlayStation 5 and PS4 Pro</source>
        <translation>PlayStation 5 und PS4 Pro</translation>
    </message>
    <message>
        <source>Xbox Series X and S</source>
        <translation>Xbox Series X und S</translation>
    </message>
    <message>
        <source>Android phone or tablet</source>
        <translation>Android-Smartphone oder -Tablet</translation>
    </message>
    <message>
        <source>Android phone (older, SD)</source>
        <translation>Android-Smartphone (älter, SD)</translation>
    </message>
    <message>
        <source>HTML5 video (MP4)</source>
        <translation>HTML5-Video (MP4)</translation>
    </message>
    <message>
        <source>HTML5 video (WebM)</source>
        <translation>HTML5-Video (WebM)</translation>
    </message>
    <message>
        <source>YouTube upload</source>
        <translation>YouTube-Upload</translation>
    </message>
    <message>
        <source>E-mail and messaging</source>
        <translation>E-Mail und Messenger</translation>
    </message>
    <message>
        <source>Audio only</source>
        <translation>Nur Ton</translation>
    </message>
    <message>
        <source>MP3 audio</source>
        <translation>MP3-Audio</translation>
    </message>
    <message>
        <source>AAC audio (M4A)</source>
        <translation>AAC-Audio (M4A)</translation>
    </message>
    <message>
        <source>Legacy devices</source>
        <translation>Ältere Geräte</translation>
    </message>
    <message>
        <source>3GP phone</source>
        <translation>3GP-Handy</translation>
    </message>
    <message>
        <source>DVD player</source>
        <translation>DVD-Player</translation>
    </message>
    <message>
        <source>DivX/Xvid player (AVI)</source>
        <translation>DivX/Xvid-Player (AVI)</translation>
    </message>
</context>
<context>
    <name>FORMMAIN_DELETE</name>
    <message>
        <source>Only waiting or finished files can be removed from the list.</source>
        <translation>Nur wartende oder fertige Dateien können aus der Liste entfernt werden.</translation>
    </message>
</context>
<context>
    <name>FORMMAIN_LOCKS</name>
    <message>
        <source>Could not initialize TCriticalSection object - OUT OF MEMORY. Please free some resources by stopping other applications and then try again</source>
        <translation>Eine Sperre konnte nicht angelegt werden – KEIN SPEICHER MEHR. Bitte beenden Sie andere Programme, um Speicher freizugeben, und versuchen Sie es erneut.</translation>
    </message>
</context>
<context>
    <name>FORMMAIN_QUEUE</name>
    <message>
        <source>Could not initialize DownloadQueue object - OUT OF MEMORY. Please free some resources by stopping other applications and then try again</source>
        <translation>Die Warteschlange konnte nicht angelegt werden – KEIN SPEICHER MEHR. Bitte beenden Sie andere Programme, um Speicher freizugeben, und versuchen Sie es erneut.</translation>
    </message>
</context>
<context>
    <name>FileList</name>
    <message>
        <source>standard input</source>
        <translation>Standardeingabe</translation>
    </message>
    <message>
        <source>cannot open the file list %1</source>
        <translation>die Dateiliste %1 kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>cannot read the file list %1</source>
        <translation>die Dateiliste %1 kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>the file list %1 holds zero bytes; add --null for a list written by find -print0</source>
        <translation>die Dateiliste %1 enthält Nullbytes; geben Sie --null für eine mit find -print0 geschriebene Liste an</translation>
    </message>
    <message>
        <source>--shard takes K/N, %1, not &apos;%2&apos;</source>
        <translation>--shard nimmt K/N, %1, nicht „%2“</translation>
    </message>
    <message>
        <source>two numbers with a slash between them</source>
        <translation>zwei Zahlen mit einem Schrägstrich dazwischen</translation>
    </message>
    <message>
        <source>N at least 1</source>
        <translation>N mindestens 1</translation>
    </message>
    <message>
        <source>K from 0 to N-1</source>
        <translation>K von 0 bis N-1</translation>
    </message>
</context>
<context>
    <name>Headless</name>
    <message>
        <source>nothing</source>
        <translation>nichts</translation>
    </message>
    <message>
        <source>unknown %1 &quot;%2&quot;; offered: %3</source>
        <translation>unbekannt als %1: „%2“; zur Wahl: %3</translation>
    </message>
    <message>
        <source>unknown device &quot;%1&quot;; offered:%2</source>
        <translation>unbekanntes Gerät „%1“; zur Wahl:%2</translation>
    </message>
    <message>
        <source>manufacturer</source>
        <translation>Hersteller</translation>
    </message>
    <message>
        <source>device</source>
        <translation>Gerät</translation>
    </message>
    <message>
        <source>file format</source>
        <translation>Dateiformat</translation>
    </message>
    <message>
        <source>video codec</source>
        <translation>Videocodec</translation>
    </message>
    <message>
        <source>audio codec</source>
        <translation>Audiocodec</translation>
    </message>
    <message>
        <source>bit rate</source>
        <translation>Bitrate</translation>
    </message>
    <message>
        <source>resolution</source>
        <translation>Auflösung</translation>
    </message>
    <message>
        <source>aspect ratio</source>
        <translation>Seitenverhältnis</translation>
    </message>
    <message>
        <source>no device chosen; use --manufacturer and --device (see --list-devices)</source>
        <translation>kein Gerät gewählt; geben Sie --manufacturer und --device an (siehe --list-devices)</translation>
    </message>
    <message>
        <source>Converting for %1 %2 into %3</source>
        <translation>Umwandlung für %1 %2 nach %3</translation>
    </message>
    <message>
        <source>%1: not queued: no output format of this device matches the chosen options</source>
        <translation>%1: nicht eingereiht: kein Ausgabeformat dieses Geräts passt zu den gewählten Optionen</translation>
    </message>
    <message>
        <source>Not converted:</source>
        <translation>Nicht umgewandelt:</translation>
    </message>
    <message>
        <source>%1 converted, %2 failed, %3 stopped, %4 not queued</source>
        <translation>%1 umgewandelt, %2 fehlgeschlagen, %3 abgebrochen, %4 nicht eingereiht</translation>
    </message>
    <message>
        <source>%1 converted, %2 failed, %3 not queued</source>
        <translation>%1 umgewandelt, %2 fehlgeschlagen, %3 nicht eingereiht</translation>
    </message>
    <message>
        <source>stopping now</source>
        <translation>wird sofort beendet</translation>
    </message>
    <message>
        <source>interrupted, stopping the conversions</source>
        <translation>unterbrochen, die Umwandlungen werden abgebrochen</translation>
    </message>
    <message>
        <source>Try &apos;norvale --help&apos;.</source>
        <translation>Mehr dazu mit »norvale --help«.</translation>
    </message>
    <message>
        <source>Norvale %1 (built %2)</source>
        <translation>Norvale %1 (erstellt am %2)</translation>
    </message>
    <message>
        <source>--output needs a folder</source>
        <translation>--output braucht einen Ordner</translation>
    </message>
    <message>
        <source>an empty file name was given</source>
        <translation>ein leerer Dateiname wurde angegeben</translation>
    </message>
    <message>
        <source>no files to convert</source>
        <translation>keine Dateien zum Umwandeln</translation>
    </message>
    <message>
        <source>Shard %1/%2: %3 of %4 files</source>
        <translation>Teil %1/%2: %3 von %4 Dateien</translation>
    </message>
    <message>
        <source>already converted</source>
        <translation>bereits umgewandelt</translation>
    </message>
    <message>
        <source>%1 converted, %2 already converted, %3 failed, %4 stopped, %5 not queued</source>
        <translation>%1 umgewandelt, %2 bereits umgewandelt, %3 fehlgeschlagen, %4 abgebrochen, %5 nicht eingereiht</translation>
    </message>
    <message>
        <source>%1 converted, %2 already converted, %3 failed, %4 not queued</source>
        <translation>%1 umgewandelt, %2 bereits umgewandelt, %3 fehlgeschlagen, %4 nicht eingereiht</translation>
    </message>
    <message>
        <source>cannot open the report %1: %2</source>
        <translation>der Bericht %1 lässt sich nicht öffnen: %2</translation>
    </message>
    <message>
        <source>it is a symbolic link</source>
        <translation>er ist ein symbolischer Link</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>er ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>cannot write the report %1: %2</source>
        <translation>der Bericht %1 lässt sich nicht schreiben: %2</translation>
    </message>
    <message>
        <source>--max-size cannot apply to this format: %1</source>
        <translation>--max-size passt nicht zu diesem Format: %1</translation>
    </message>
    <message>
        <source>Each file at most %1</source>
        <translation>Jede Datei höchstens %1</translation>
    </message>
</context>
<context>
    <name>HeadlessOptions</name>
    <message>
        <source>option %1 needs a value</source>
        <translation>Option %1 braucht einen Wert</translation>
    </message>
    <message>
        <source>--files-from needs a file (&quot;-&quot; for standard input)</source>
        <translation>--files-from braucht eine Datei („-“ für die Standardeingabe)</translation>
    </message>
    <message>
        <source>--jobs takes a number from 1 to 10, not &apos;%1&apos;</source>
        <translation>--jobs nimmt eine Zahl von 1 bis 10, nicht „%1“</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>unbekannte Option %1</translation>
    </message>
    <message>
        <source>--report needs a file</source>
        <translation>--report braucht eine Datei</translation>
    </message>
    <message>
        <source>--max-size takes a size such as 25M or 1.5G (or none), not &apos;%1&apos;</source>
        <translation>--max-size erwartet eine Größe wie 25M oder 1.5G (oder none), nicht &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--preview=SECONDS takes 1 to 600 seconds, not &apos;%1&apos;</source>
        <translation>--preview=SEKUNDEN nimmt 1 bis 600 Sekunden, nicht „%1“</translation>
    </message>
</context>
<context>
    <name>Help</name>
    <message>
        <source>help.html</source>
        <translation>help_de.html</translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>Norvale Help</source>
        <translation>Norvale-Hilfe</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
</context>
<context>
    <name>MSG_CONVERTER_NOT_A_NAME</name>
    <message>
        <source>A converter in profiles.txt must be a program name without a folder (it is looked for in 3rdparty/ beside Norvale, then on PATH). These formats are left out:</source>
        <translation>Ein Konverter in profiles.txt muss ein Programmname ohne Ordner sein (er wird in 3rdparty/ neben Norvale gesucht, dann im PATH). Diese Formate werden ausgelassen:</translation>
    </message>
</context>
<context>
    <name>MSG_EXTENSION_NOT_PLAIN</name>
    <message>
        <source>A file format (ext) in profiles.txt must be the output file&apos;s extension without the dot: 1 to 8 letters and digits. These formats are left out:</source>
        <translation>Ein Dateiformat (ext) in profiles.txt muss die Endung der Ausgabedatei ohne Punkt sein: 1 bis 8 Buchstaben und Ziffern. Diese Formate werden ausgelassen:</translation>
    </message>
</context>
<context>
    <name>MSG_NOTICE</name>
    <message>
        <source>Notice</source>
        <translation>Hinweis</translation>
    </message>
</context>
<context>
    <name>MSG_NO_OUTPUT_FORMATS</name>
    <message>
        <source>No output formats found for device</source>
        <translation>Für das Gerät wurden keine Ausgabeformate gefunden</translation>
    </message>
</context>
<context>
    <name>MSG_PROFILES_MISSING</name>
    <message>
        <source>Profiles file &apos;profiles.txt&apos; missing</source>
        <translation>Die Profildatei „profiles.txt“ fehlt</translation>
    </message>
</context>
<context>
    <name>MSG_PROFILE_LINE</name>
    <message>
        <source>line</source>
        <translation>Zeile</translation>
    </message>
</context>
<context>
    <name>MSG_SELECT_DEVICE</name>
    <message>
        <source>Please select a manufacturer and device before adding your video files</source>
        <translation>Bitte wählen Sie Hersteller und Gerät, bevor Sie Ihre Videodateien hinzufügen</translation>
    </message>
</context>
<context>
    <name>MSG_WARNING</name>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
</context>
<context>
    <name>MainForm</name>
    <message>
        <source>1 file is still converting. Stop it and quit?</source>
        <translation>1 Datei wird noch umgewandelt. Abbrechen und beenden?</translation>
    </message>
    <message>
        <source>%1 files are still converting. Stop them and quit?</source>
        <translation>%1 Dateien werden noch umgewandelt. Abbrechen und beenden?</translation>
    </message>
    <message>
        <source>1 file is waiting. Stop it and quit?</source>
        <translation>1 Datei wartet. Abbrechen und beenden?</translation>
    </message>
    <message>
        <source>%1 files are waiting. Stop them and quit?</source>
        <translation>%1 Dateien warten. Abbrechen und beenden?</translation>
    </message>
    <message>
        <source>1 file is converting and 1 is waiting. Stop them and quit?</source>
        <translation>1 Datei wird umgewandelt und 1 wartet. Abbrechen und beenden?</translation>
    </message>
    <message>
        <source>1 file is converting and %1 are waiting. Stop them and quit?</source>
        <translation>1 Datei wird umgewandelt und %1 warten. Abbrechen und beenden?</translation>
    </message>
    <message>
        <source>%1 files are converting and 1 is waiting. Stop them and quit?</source>
        <translation>%1 Dateien werden umgewandelt und 1 wartet. Abbrechen und beenden?</translation>
    </message>
    <message>
        <source>%1 files are converting and %2 are waiting. Stop them and quit?</source>
        <translation>%1 Dateien werden umgewandelt und %2 warten. Abbrechen und beenden?</translation>
    </message>
    <message>
        <source>Stop and quit</source>
        <translation>Abbrechen und beenden</translation>
    </message>
    <message>
        <source>Keep converting</source>
        <translation>Weiter umwandeln</translation>
    </message>
    <message>
        <source>Video Files</source>
        <translation>Videodateien</translation>
    </message>
    <message>
        <source>All Files</source>
        <translation>Alle Dateien</translation>
    </message>
    <message>
        <source>Select files to convert</source>
        <translation>Dateien zum Umwandeln auswählen</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is still converting. Stop it?</source>
        <translation>„%1“ wird noch umgewandelt. Abbrechen?</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>The converter did not run for this file.</source>
        <translation>Der Konverter ist für diese Datei nicht gelaufen.</translation>
    </message>
    <message>
        <source>The converter&apos;s last lines of output:</source>
        <translation>Die letzten Ausgabezeilen des Konverters:</translation>
    </message>
    <message>
        <source>The converted file is no longer there:</source>
        <translation>Die umgewandelte Datei ist nicht mehr vorhanden:</translation>
    </message>
    <message>
        <source>Could not open %1</source>
        <translation>%1 konnte nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Norvale opens files with xdg-open, which could not be started. Installing the xdg-utils package provides it.</source>
        <translation>Norvale öffnet Dateien mit xdg-open, das nicht gestartet werden konnte. Es ist im Paket xdg-utils enthalten.</translation>
    </message>
    <message>
        <source>The help page (help.html) was not found beside Norvale or in its data folder.</source>
        <translation>Die Hilfeseite (help.html) wurde weder neben Norvale noch in seinem Datenordner gefunden.</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <source>Converting</source>
        <translation>Wird umgewandelt</translation>
    </message>
    <message>
        <source>Saved as %1</source>
        <translation>Gespeichert als %1</translation>
    </message>
    <message>
        <source>about %1 left</source>
        <translation>noch etwa %1</translation>
    </message>
    <message>
        <source>1 file converted</source>
        <translation>1 Datei umgewandelt</translation>
    </message>
    <message>
        <source>%1 files converted</source>
        <translation>%1 Dateien umgewandelt</translation>
    </message>
    <message>
        <source>%1 failed</source>
        <translation>%1 fehlgeschlagen</translation>
    </message>
    <message>
        <source>%1 stopped</source>
        <translation>%1 abgebrochen</translation>
    </message>
    <message>
        <source>Converting videos</source>
        <translation>Videos werden umgewandelt</translation>
    </message>
    <message>
        <source>Saved in %1</source>
        <translation>Gespeichert in %1</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>Ordner öffnen</translation>
    </message>
    <message>
        <source>Continue converting 1 file?</source>
        <translation>Umwandlung von 1 Datei fortsetzen?</translation>
    </message>
    <message>
        <source>Continue converting %1 files?</source>
        <translation>Umwandlung von %1 Dateien fortsetzen?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>und %1 weitere</translation>
    </message>
    <message>
        <source>The list of files left to convert at the last quit could not be read.</source>
        <translation>Die beim letzten Beenden gespeicherte Liste der noch umzuwandelnden Dateien konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The list of files left to convert at the last quit holds %1 files, more than Norvale restores at once (%2).</source>
        <translation>Die beim letzten Beenden gespeicherte Liste der noch umzuwandelnden Dateien enthält %1 Dateien, mehr als Norvale auf einmal wiederherstellt (%2).</translation>
    </message>
    <message>
        <source>It could not be moved aside: %1</source>
        <translation>Sie konnte nicht beiseitegelegt werden: %1</translation>
    </message>
    <message>
        <source>It was kept as %1</source>
        <translation>Sie wurde als %1 aufbewahrt</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is already in the list and was not added again.</source>
        <translation>„%1“ ist schon in der Liste und wurde nicht noch einmal hinzugefügt.</translation>
    </message>
    <message>
        <source>%1 files are already in the list and were not added again: %2.</source>
        <translation>%1 Dateien sind schon in der Liste und wurden nicht noch einmal hinzugefügt: %2.</translation>
    </message>
    <message>
        <source>Size limit</source>
        <translation>Größenlimit</translation>
    </message>
    <message>
        <source>The largest file to make, e.g. 25 MB or 1.5 GB:</source>
        <translation>Größte Datei, die entstehen soll, z. B. 25 MB oder 1.5 GB:</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a size. Write a number with MB or GB, e.g. 25 MB.</source>
        <translation>„%1“ ist keine Größe. Schreiben Sie eine Zahl mit MB oder GB, z. B. 25 MB.</translation>
    </message>
    <message>
        <source>Could not make the folder for previews: %1</source>
        <translation>Der Ordner für Vorschauen konnte nicht angelegt werden: %1</translation>
    </message>
    <message>
        <source>Add a video to the list first: the preview shows ten seconds of it.</source>
        <translation>Fügen Sie zuerst ein Video zur Liste hinzu: Die Vorschau zeigt zehn Sekunden daraus.</translation>
    </message>
    <message>
        <source>A preview is being made; the next one can start when it is done.</source>
        <translation>Eine Vorschau wird gerade erstellt; die nächste kann beginnen, wenn sie fertig ist.</translation>
    </message>
    <message>
        <source>This video is being converted. Preview it when it is done, or select another.</source>
        <translation>Dieses Video wird gerade umgewandelt. Zeigen Sie die Vorschau, wenn es fertig ist, oder wählen Sie ein anderes.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>video converter</source>
        <translation>Videokonverter</translation>
    </message>
    <message>
        <source>Videos to convert</source>
        <translation>Videos zum Umwandeln</translation>
    </message>
    <message>
        <source>Add file(s)</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Delete from list</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Show videos</source>
        <translation>Videos zeigen</translation>
    </message>
    <message>
        <source>Save to folder</source>
        <translation>Speichern in Ordner</translation>
    </message>
    <message>
        <source>Select folder to save videos to</source>
        <translation>Ordner zum Speichern der Videos wählen</translation>
    </message>
    <message>
        <source>Follow us</source>
        <translation>Uns folgen</translation>
    </message>
    <message>
        <source>Click to visit our Facebook page</source>
        <translation>Klicken Sie, um unsere Facebook-Seite zu besuchen</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Advanced options</source>
        <translation>Erweiterte Optionen</translation>
    </message>
    <message>
        <source>Manufacturer</source>
        <translation>Hersteller</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Gerät</translation>
    </message>
    <message>
        <source>File format</source>
        <translation>Dateiformat</translation>
    </message>
    <message>
        <source>Video codec</source>
        <translation>Videocodec</translation>
    </message>
    <message>
        <source>Audio codec</source>
        <translation>Audiocodec</translation>
    </message>
    <message>
        <source>Kbps</source>
        <translation>kbit/s</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Auflösung</translation>
    </message>
    <message>
        <source>Aspect ratio</source>
        <translation>Seitenverhältnis</translation>
    </message>
    <message>
        <source>Add files</source>
        <translation>Dateien hinzufügen</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Add video</source>
        <translation>Video hinzufügen</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Details…</source>
        <translation>Details…</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Show in folder</source>
        <translation>Im Ordner zeigen</translation>
    </message>
    <message>
        <source>Convert again</source>
        <translation>Erneut umwandeln</translation>
    </message>
    <message>
        <source>Clear finished</source>
        <translation>Fertige entfernen</translation>
    </message>
    <message>
        <source>Clear queued</source>
        <translation>Wartende entfernen</translation>
    </message>
    <message>
        <source>The video bit rate at most, in kilobits per second. A simple or small picture needs less, and its file gets less.</source>
        <translation>Die Video-Bitrate höchstens, in Kilobit pro Sekunde. Ein einfaches oder kleines Bild braucht weniger, und seine Datei bekommt weniger.</translation>
    </message>
    <message>
        <source>The picture size at most. A smaller video is not enlarged, and the picture keeps its shape: black bars fill the rest.</source>
        <translation>Die Bildgröße höchstens. Ein kleineres Video wird nicht vergrößert, und das Bild behält seine Form: schwarze Balken füllen den Rest.</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>No limit</source>
        <translation>Kein Limit</translation>
    </message>
    <message>
        <source>Custom…</source>
        <translation>Eigenes …</translation>
    </message>
    <message>
        <source>Size limit</source>
        <translation>Größenlimit</translation>
    </message>
    <message>
        <source>Each converted file at most this large, for mail or a chat (1 MB = 1,000,000 bytes). The picture gets the most the limit allows, made smaller only when it would look poor.</source>
        <translation>Jede umgewandelte Datei höchstens so groß, für E-Mail oder Chat (1 MB = 1.000.000 Bytes). Das Bild bekommt so viel, wie das Limit erlaubt, und wird nur verkleinert, wenn es sonst schlecht aussähe.</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Converts ten seconds from the middle of the selected video (or the first) with the choices made here, and plays them.</source>
        <translation>Wandelt zehn Sekunden aus der Mitte des gewählten Videos (oder des ersten) mit den hier gewählten Optionen um und spielt sie ab.</translation>
    </message>
</context>
<context>
    <name>NoticeWindow</name>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>Overview</name>
    <message>
        <source>%1 of %2 done</source>
        <translation>%1 von %2 fertig</translation>
    </message>
    <message>
        <source>%1 converting</source>
        <translation>%1 in Umwandlung</translation>
    </message>
    <message>
        <source>%1 waiting</source>
        <translation>%1 wartend</translation>
    </message>
    <message>
        <source>%1 failed</source>
        <translation>%1 fehlgeschlagen</translation>
    </message>
    <message>
        <source>%1 stopped</source>
        <translation>%1 abgebrochen</translation>
    </message>
    <message>
        <source>about %1 left</source>
        <translation>noch etwa %1</translation>
    </message>
</context>
<context>
    <name>PlaceholderPicture</name>
    <message>
        <source>Add your videos</source>
        <translation>Ihre Videos hinzufügen</translation>
    </message>
    <message>
        <source>Choose the manufacturer and the device below, then add your video files.</source>
        <translation>Wählen Sie unten Hersteller und Gerät, dann fügen Sie Ihre Videodateien hinzu.</translation>
    </message>
    <message>
        <source>Convert videos for your device</source>
        <translation>Videos für Ihr Gerät umwandeln</translation>
    </message>
</context>
<context>
    <name>QueueListWidget</name>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Stand</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
</context>
<context>
    <name>SETTINGS_NOT_SAVED</name>
    <message>
        <source>Your settings could not be saved to</source>
        <translation>Ihre Einstellungen konnten nicht gespeichert werden in</translation>
    </message>
</context>
<context>
    <name>SETTINGS_NOT_SAVED_2</name>
    <message>
        <source>They apply until Norvale is closed.</source>
        <translation>Sie gelten, bis Norvale geschlossen wird.</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Default Quality (don&apos;t try to find better quality)</source>
        <translation>Standardqualität (keine bessere Qualität suchen)</translation>
    </message>
    <message>
        <source>Normal Quality (NQ)</source>
        <translation>Normale Qualität (NQ)</translation>
    </message>
    <message>
        <source>High Quality (HQ) if available, NQ if not</source>
        <translation>Hohe Qualität (HQ), falls verfügbar, sonst NQ</translation>
    </message>
    <message>
        <source>High Definition (720p HD) if available, HQ if not</source>
        <translation>High Definition (720p HD), falls verfügbar, sonst HQ</translation>
    </message>
    <message>
        <source>High Definition (1080p HD) if available, 720p HD if not</source>
        <translation>High Definition (1080p HD), falls verfügbar, sonst 720p HD</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source> General </source>
        <translation> Allgemein </translation>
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
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source> Conversions </source>
        <translation> Umwandlungen </translation>
    </message>
    <message>
        <source>Conversions at once</source>
        <translation>Gleichzeitige Umwandlungen</translation>
    </message>
    <message>
        <source> Converted files </source>
        <translation> Umgewandelte Dateien </translation>
    </message>
    <message>
        <source>Keep a copy of the original (unconverted) file</source>
        <translation>Eine Kopie der (nicht umgewandelten) Originaldatei behalten</translation>
    </message>
    <message>
        <source>Overwrite existing files</source>
        <translation>Vorhandene Dateien überschreiben</translation>
    </message>
    <message>
        <source>Video Quality</source>
        <translation>Videoqualität</translation>
    </message>
    <message>
        <source>Save original files to folder</source>
        <translation>Originaldateien speichern in Ordner</translation>
    </message>
    <message>
        <source>Save converted files to folder</source>
        <translation>Umgewandelte Dateien speichern in Ordner</translation>
    </message>
    <message>
        <source> Browser integration </source>
        <translation> Browser-Einbindung </translation>
    </message>
    <message>
        <source>Add Download button to Internet Explorer</source>
        <translation>Download-Knopf zu Internet Explorer hinzufügen</translation>
    </message>
    <message>
        <source>Add Download button to Firefox</source>
        <translation>Download-Knopf zu Firefox hinzufügen</translation>
    </message>
    <message>
        <source>Not available in this version of Norvale</source>
        <translation>In dieser Version von Norvale nicht verfügbar</translation>
    </message>
    <message>
        <source>You must be logged in as administrator
to change these options</source>
        <translation>Sie müssen als Administrator angemeldet sein,
um diese Optionen zu ändern</translation>
    </message>
    <message>
        <source>Browse…</source>
        <translation>Durchsuchen…</translation>
    </message>
    <message>
        <source>Select folder to save videos to</source>
        <translation>Ordner zum Speichern der Videos wählen</translation>
    </message>
</context>
<context>
    <name>Status</name>
    <message>
        <source>Queued</source>
        <translation>Wartet</translation>
    </message>
    <message>
        <source>Converting</source>
        <translation>Wird umgewandelt</translation>
    </message>
    <message>
        <source>Conversion done</source>
        <translation>Umwandlung fertig</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Abgebrochen</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Done (copied, no quality lost)</source>
        <translation>Fertig (kopiert, ohne Qualitätsverlust)</translation>
    </message>
    <message>
        <source>Done (subtitles not kept)</source>
        <translation>Fertig (ohne Untertitel)</translation>
    </message>
    <message>
        <source>Done (copied, no quality lost; subtitles not kept)</source>
        <translation>Fertig (kopiert, ohne Qualitätsverlust; ohne Untertitel)</translation>
    </message>
    <message>
        <source>Problem handling video</source>
        <translation>Problem bei der Verarbeitung des Videos</translation>
    </message>
    <message>
        <source>The converter stopped making progress</source>
        <translation>Der Konverter kommt nicht mehr voran</translation>
    </message>
    <message>
        <source>Lost track of the converter</source>
        <translation>Der Konverter ist nicht mehr erreichbar</translation>
    </message>
    <message>
        <source>No space left on device</source>
        <translation>Kein Platz mehr auf dem Datenträger</translation>
    </message>
    <message>
        <source>Disk quota exceeded</source>
        <translation>Speicherkontingent überschritten</translation>
    </message>
    <message>
        <source>The converter could not finish writing the file</source>
        <translation>Der Konverter konnte die Datei nicht fertig schreiben</translation>
    </message>
    <message>
        <source>Input/Output names are the same</source>
        <translation>Ein- und Ausgabedatei haben denselben Namen</translation>
    </message>
    <message>
        <source>The converter wrote no output file</source>
        <translation>Der Konverter hat keine Ausgabedatei geschrieben</translation>
    </message>
    <message>
        <source>The converter wrote an empty file</source>
        <translation>Der Konverter hat eine leere Datei geschrieben</translation>
    </message>
    <message>
        <source>The converter wrote an incomplete file</source>
        <translation>Der Konverter hat eine unvollständige Datei geschrieben</translation>
    </message>
    <message>
        <source>The converted file has no picture</source>
        <translation>Die umgewandelte Datei hat kein Bild</translation>
    </message>
    <message>
        <source>The converted file has no sound</source>
        <translation>Die umgewandelte Datei hat keinen Ton</translation>
    </message>
    <message>
        <source>The file does not exist</source>
        <translation>Die Datei existiert nicht</translation>
    </message>
    <message>
        <source>This is a folder, not a video file</source>
        <translation>Das ist ein Ordner, keine Videodatei</translation>
    </message>
    <message>
        <source>This is a pipe, not a video file</source>
        <translation>Das ist eine Pipe, keine Videodatei</translation>
    </message>
    <message>
        <source>This is a device or special file, not a video file</source>
        <translation>Das ist eine Geräte- oder Spezialdatei, keine Videodatei</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>Not a video file, or the file is damaged</source>
        <translation>Keine Videodatei, oder die Datei ist beschädigt</translation>
    </message>
    <message>
        <source>Reading the file…</source>
        <translation>Datei wird gelesen …</translation>
    </message>
    <message>
        <source>The file is empty</source>
        <translation>Die Datei ist leer</translation>
    </message>
    <message>
        <source>This file has no picture or sound</source>
        <translation>Diese Datei enthält weder Bild noch Ton</translation>
    </message>
    <message>
        <source>Permission denied: %1</source>
        <translation>Zugriff verweigert: %1</translation>
    </message>
    <message>
        <source>This ffmpeg has no encoder for %1</source>
        <translation>Diesem ffmpeg fehlt ein Encoder für %1</translation>
    </message>
    <message>
        <source>Could not run %1</source>
        <translation>%1 konnte nicht gestartet werden</translation>
    </message>
    <message>
        <source>Converter exited with code %1</source>
        <translation>Der Konverter endete mit Code %1</translation>
    </message>
    <message>
        <source>Converter ended by signal %1</source>
        <translation>Der Konverter wurde durch Signal %1 beendet</translation>
    </message>
    <message>
        <source>Error: %1</source>
        <translation>Fehler: %1</translation>
    </message>
    <message>
        <source>It does not exist (any more).</source>
        <translation>Es existiert nicht (mehr).</translation>
    </message>
    <message>
        <source>No program to open it was found. Installing a video player (or a desktop environment) provides one.</source>
        <translation>Es wurde kein Programm zum Öffnen gefunden. Ein Videoplayer (oder eine Desktop-Umgebung) bringt eines mit.</translation>
    </message>
    <message>
        <source>The program set to open it failed, or none is set for this type of file.</source>
        <translation>Das zum Öffnen eingestellte Programm ist gescheitert, oder für diesen Dateityp ist keines eingestellt.</translation>
    </message>
    <message>
        <source>xdg-open could not be run.</source>
        <translation>xdg-open konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <source>Could not save %1</source>
        <translation>Speichern nicht möglich: %1</translation>
    </message>
    <message>
        <source>Done (already converted)</source>
        <translation>Fertig (bereits umgewandelt)</translation>
    </message>
    <message>
        <source>The file does not say how long it is, so it cannot be fitted under a size limit</source>
        <translation>Die Datei gibt ihre Länge nicht an, daher kann sie nicht unter ein Größenlimit gebracht werden</translation>
    </message>
    <message>
        <source>This format holds sound only: its bit rate decides its size</source>
        <translation>Dieses Format enthält nur Ton: Seine Bitrate bestimmt seine Größe</translation>
    </message>
    <message>
        <source>A DVD&apos;s picture and bit rate are fixed by the disc</source>
        <translation>Bild und Bitrate einer DVD gibt die Disc fest vor</translation>
    </message>
    <message>
        <source>Done (copied, cut at a key frame)</source>
        <translation>Fertig (kopiert, an einem Schlüsselbild geschnitten)</translation>
    </message>
    <message>
        <source>Preview…</source>
        <translation>Vorschau …</translation>
    </message>
    <message>
        <source>The file does not say how long it is, so no stretch of it can be previewed</source>
        <translation>Die Datei gibt ihre Länge nicht an, daher kann kein Ausschnitt daraus gezeigt werden</translation>
    </message>
    <message>
        <source>Preview failed: %1</source>
        <translation>Vorschau fehlgeschlagen: %1</translation>
    </message>
</context>
<context>
    <name>SuggestPlayer</name>
    <message>
        <source>You need a video player</source>
        <translation>Sie brauchen einen Videoplayer</translation>
    </message>
    <message>
        <source>You downloaded a file it seems like you cannot play.</source>
        <translation>Sie haben anscheinend eine Datei geladen, die Sie nicht abspielen können.</translation>
    </message>
    <message>
        <source>You have just downloaded a file in @EXT@ format, and it seems like you do not have a player on your system that can play this type of file. We have a player that can play almost all movie and audio formats, including @EXT@ - it&apos;s called Orvex. Orvex is 100% free.</source>
        <translation>Sie haben gerade eine Datei im Format @EXT@ geladen, und anscheinend gibt es auf Ihrem System keinen Player für diesen Dateityp. Wir haben einen Player, der fast alle Film- und Audioformate abspielt, auch @EXT@ – er heißt Orvex. Orvex ist völlig kostenlos.</translation>
    </message>
    <message>
        <source>Click here to download Orvex to be able to play your @EXT@ file</source>
        <translation>Hier klicken, um Orvex zu laden und Ihre @EXT@-Datei abzuspielen</translation>
    </message>
    <message>
        <source>Do you want to try a new, free video player?</source>
        <translation>Möchten Sie einen neuen, kostenlosen Videoplayer ausprobieren?</translation>
    </message>
    <message>
        <source>Your current video player can probably play the file you downloaded, but ...</source>
        <translation>Ihr Videoplayer kann die geladene Datei wahrscheinlich abspielen, aber …</translation>
    </message>
    <message>
        <source>You have just downloaded a file in @EXT@ format, and it seems like you already have a player that can play it.We also have a player that can play almost all movie and audio formats, including @EXT@ - it&apos;s called Orvex. Orvex is 100% free and you are welcome to try it.</source>
        <translation>Sie haben gerade eine Datei im Format @EXT@ geladen, und anscheinend haben Sie schon einen Player dafür. Wir haben ebenfalls einen Player, der fast alle Film- und Audioformate abspielt, auch @EXT@ – er heißt Orvex. Orvex ist völlig kostenlos, probieren Sie ihn gerne aus.</translation>
    </message>
    <message>
        <source>Click here to download Orvex to play your @EXT@ file</source>
        <translation>Hier klicken, um Orvex zu laden und Ihre @EXT@-Datei abzuspielen</translation>
    </message>
    <message>
        <source>Do not suggest a player for this type of file again</source>
        <translation>Für diesen Dateityp keinen Player mehr vorschlagen</translation>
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
        <translation>Aufruf: norvale --headless [OPTIONEN] DATEI...
</translation>
    </message>
    <message>
        <source>   or: norvale --headless [OPTIONS] --files-from LIST [FILE...]
</source>
        <translation>  oder: norvale --headless [OPTIONEN] --files-from LISTE [DATEI...]
</translation>
    </message>
    <message>
        <source>Converts each FILE for the chosen device without opening a window.
</source>
        <translation>Wandelt jede DATEI für das gewählte Gerät um, ohne ein Fenster zu öffnen.
</translation>
    </message>
    <message>
        <source>Choices not given keep what was last chosen in the window.
</source>
        <translation>Nicht angegebene Einstellungen bleiben, wie sie zuletzt im Fenster gewählt wurden.
</translation>
    </message>
    <message>
        <source>  --manufacturer TEXT   device maker, e.g. &quot;Apple&quot;
</source>
        <translation>  --manufacturer TEXT   Gerätehersteller, z. B. „Apple“
</translation>
    </message>
    <message>
        <source>  --device TEXT         device model
</source>
        <translation>  --device TEXT         Gerätemodell
</translation>
    </message>
    <message>
        <source>  --format TEXT         file format (advanced options)
</source>
        <translation>  --format TEXT         Dateiformat (erweiterte Optionen)
</translation>
    </message>
    <message>
        <source>  --video-codec TEXT    video codec
</source>
        <translation>  --video-codec TEXT    Videocodec
</translation>
    </message>
    <message>
        <source>  --audio-codec TEXT    audio codec
</source>
        <translation>  --audio-codec TEXT    Audiocodec
</translation>
    </message>
    <message>
        <source>  --kbps TEXT           bit rate
</source>
        <translation>  --kbps TEXT           Bitrate
</translation>
    </message>
    <message>
        <source>  --resolution TEXT     resolution, e.g. 1280x720
</source>
        <translation>  --resolution TEXT     Auflösung, z. B. 1280x720
</translation>
    </message>
    <message>
        <source>  --aspect TEXT         aspect ratio, e.g. 16:9
</source>
        <translation>  --aspect TEXT         Seitenverhältnis, z. B. 16:9
</translation>
    </message>
    <message>
        <source>  --output DIR          output folder for this run (default: the saved one)
</source>
        <translation>  --output ORDNER       Zielordner für diesen Lauf (sonst der gespeicherte)
</translation>
    </message>
    <message>
        <source>  --jobs N              conversions at once for this run, 1 to 10
</source>
        <translation>  --jobs N              gleichzeitige Umwandlungen für diesen Lauf, 1 bis 10
</translation>
    </message>
    <message>
        <source>  --overwrite           replace existing output files
</source>
        <translation>  --overwrite           vorhandene Zieldateien ersetzen
</translation>
    </message>
    <message>
        <source>  --no-overwrite        keep them and write name_1, name_2 ... instead
</source>
        <translation>  --no-overwrite        sie behalten und stattdessen name_1, name_2 ... schreiben
</translation>
    </message>
    <message>
        <source>  --files-from LIST     also convert the files named in LIST, one a line
</source>
        <translation>  --files-from LISTE    auch die in LISTE genannten Dateien umwandeln, eine je Zeile
</translation>
    </message>
    <message>
        <source>                        (empty lines skipped, a final &quot;\r&quot; dropped); &quot;-&quot; reads
</source>
        <translation>                        (leere Zeilen übersprungen, ein &quot;\r&quot; am Ende entfernt); &quot;-&quot; liest
</translation>
    </message>
    <message>
        <source>                        standard input; may be given more than once
</source>
        <translation>                        die Standardeingabe; darf mehrmals angegeben werden
</translation>
    </message>
    <message>
        <source>  --null                the lists&apos; names end with a zero byte instead
</source>
        <translation>  --null                die Namen in den Listen enden stattdessen mit einem Nullbyte
</translation>
    </message>
    <message>
        <source>                        (find -print0); names are then taken exactly
</source>
        <translation>                        (find -print0); die Namen werden dann genau übernommen
</translation>
    </message>
    <message>
        <source>  --shard K/N           convert only the files at positions K, K+N, K+2N ...
</source>
        <translation>  --shard K/N           nur die Dateien an den Stellen K, K+N, K+2N ... umwandeln
</translation>
    </message>
    <message>
        <source>                        (from 0; 0 &lt;= K &lt; N) of the FILEs followed by the
</source>
        <translation>                        (ab 0; 0 &lt;= K &lt; N) der DATEIen, gefolgt von den
</translation>
    </message>
    <message>
        <source>                        lists, in that order: N runs given the same list
</source>
        <translation>                        Listen, in dieser Reihenfolge: N Läufe mit derselben Liste
</translation>
    </message>
    <message>
        <source>                        share it out, each file to exactly one of them
</source>
        <translation>                        teilen sie auf, jede Datei an genau einen von ihnen
</translation>
    </message>
    <message>
        <source>  --list-devices        print one &quot;manufacturer|device&quot; line per device
</source>
        <translation>  --list-devices        je Gerät eine Zeile &quot;Hersteller|Gerät&quot; ausgeben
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
        <translation>Rückgabewert: 0, wenn jede Datei umgewandelt wurde, 1, wenn eine Datei abgelehnt
</translation>
    </message>
    <message>
        <source>failed, 2 for a usage error or a list that cannot be read.
</source>
        <translation>wurde oder fehlschlug, 2 bei einem Aufruffehler oder einer unlesbaren Liste.
</translation>
    </message>
    <message>
        <source>  --resume              skip each file already converted into the output folder
</source>
        <translation>  --resume              jede Datei überspringen, die schon in den Ausgabeordner
</translation>
    </message>
    <message>
        <source>                        with the same choices and checked there; outputs are
</source>
        <translation>                        mit derselben Auswahl umgewandelt und dort geprüft ist;
</translation>
    </message>
    <message>
        <source>                        recorded in the folder&apos;s .norvale-manifest.jsonl
</source>
        <translation>                        Ausgaben werden in .norvale-manifest.jsonl vermerkt
</translation>
    </message>
    <message>
        <source>  --report FILE         add to FILE one JSON line per file as it ends: source,
</source>
        <translation>  --report DATEI        je beendete Datei eine JSON-Zeile an DATEI anhängen:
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
        <translation>  --max-size GRÖSSE     jede Datei höchstens GRÖSSE groß: 25M, 1.5G, 800k (1 MB
</translation>
    </message>
    <message>
        <source>                        1,000,000 bytes; MiB and GiB too); the picture gets the
</source>
        <translation>                        sind 1.000.000 Bytes; auch MiB und GiB); das Bild bekommt
</translation>
    </message>
    <message>
        <source>                        most the size allows; &quot;none&quot; for no limit
</source>
        <translation>                        so viel, wie die Größe erlaubt; &quot;none&quot; für kein Limit
</translation>
    </message>
    <message>
        <source>  --preview[=SECONDS]   convert only SECONDS (10) from the middle of each file,
</source>
        <translation>  --preview[=SEKUNDEN]  nur SEKUNDEN (10) aus der Mitte jeder Datei umwandeln,
</translation>
    </message>
    <message>
        <source>                        as NAME (preview).EXT, to see the result first
</source>
        <translation>                        als NAME (preview).EXT, um das Ergebnis vorab zu sehen
</translation>
    </message>
</context>
<context>
    <name>WindowApp</name>
    <message>
        <source>norvale: no display to open the window on.
To convert without a window: norvale --headless --manufacturer ... --device ... FILE...
</source>
        <translation>norvale: kein Bildschirm, auf dem sich das Fenster öffnen ließe.
Umwandeln ohne Fenster: norvale --headless --manufacturer ... --device ... DATEI...
</translation>
    </message>
    <message>
        <source>norvale: the window could not be opened.
</source>
        <translation>norvale: Das Fenster ließ sich nicht öffnen.
</translation>
    </message>
    <message>
        <source>The window ended on an unknown error.</source>
        <translation>Das Fenster wurde durch einen unbekannten Fehler beendet.</translation>
    </message>
</context>
</TS>
