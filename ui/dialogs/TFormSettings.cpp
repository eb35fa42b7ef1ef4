#include "ui/dialogs/TFormSettings.h"

#include "core/Configuration.h"
#include "core/DebugLog.h"
#include "core/SysUtils.h"

void TFormSettings::FormShow() {
  DebugLog(LOG_GENERAL, "TFormSettings::FormShow: BEGIN");
  view_.setThreadBounds(kMinThreads, kMaxThreads);

  {
    PrefsLockScope prefsLock(__FILE_NAME__, __LINE__);
    Preferences& prefs = Config().prefs;
    view_.setSaveTo(prefs.SaveTo);
    view_.setSaveOriginalTo(prefs.SaveOriginalTo);
    view_.setSaveOriginal(prefs.SaveOriginal);
    view_.setSaveOriginalToEnabled(prefs.SaveOriginal);
    // Out-of-range values are mended in memory only; they reach the file with
    // the next save.
    if (prefs.MaxThreads < kMinThreads || prefs.MaxThreads > kMaxThreads) prefs.MaxThreads = DefaultMaxThreads();
    view_.setThreads(prefs.MaxThreads);
    view_.setOverwrite(prefs.OverwriteOutputFile);
    // The quality choice is not stored by OK, so an unknown value is only shown
    // as the first item, never mended.
    bool knownQuality =
        prefs.DownloadVideoQuality >= 0 && prefs.DownloadVideoQuality < static_cast<int>(kQualityItems.size());
    view_.selectQuality(knownQuality ? prefs.DownloadVideoQuality : 0);
  }

  view_.setAdminMemoVisible(!IsAdmin());
  view_.showGeneralPage();
  DebugLog(LOG_GENERAL, "TFormSettings::FormShow: END");
}

void TFormSettings::ButtonOKClick() {
  DebugLog(LOG_GENERAL, "TFormSettings::ButtonOKClick: BEGIN");
  // The lock spans reading the controls and the save, so a worker never sees
  // half of the new settings.
  bool saved = false;
  {
    PrefsLockScope prefsLock(__FILE_NAME__, __LINE__);
    Preferences& prefs = Config().prefs;
    prefs.MaxThreads = view_.threads();
    prefs.OverwriteOutputFile = view_.overwrite();
    // As a job will use it: an emptied box means the default folder, a
    // relative name a folder in home, never "/" or the working directory.
    prefs.SaveTo = UsableOutputFolder(view_.saveTo());
    // The quality and the copy of the source file are hidden (they do nothing
    // for local files) and keep what the settings file holds, so a build that
    // does use them finds them as they were.
    saved = Config().SaveToRegistry();
  }

  // The new settings apply for this run either way, but the user must know
  // they will be gone at the next start.
  if (!saved) {
    ShowWarning("%s", Config().NotSavedText().c_str());
  }
  view_.closeDialog();
  DebugLog(LOG_GENERAL, "TFormSettings::ButtonOKClick: END");
}

void TFormSettings::CheckSaveOriginalClick() { view_.setSaveOriginalToEnabled(view_.saveOriginal()); }
