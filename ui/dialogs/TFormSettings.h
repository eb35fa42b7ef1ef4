#pragma once

#include "core/Translate.h"

#include <array>
#include <string>

// What the settings dialog's logic needs of its widgets. The Qt dialog
// implements it; tests implement it as a recorder.
class SettingsView {
 public:
  virtual ~SettingsView() = default;

  virtual void setThreadBounds(int minimum, int maximum) = 0;  // SpinNumberOfThreads
  virtual void setThreads(int value) = 0;
  virtual int threads() const = 0;
  virtual void setSaveTo(const std::string& folder) = 0;  // EditSaveTo
  virtual std::string saveTo() const = 0;
  virtual void setSaveOriginalTo(const std::string& folder) = 0;  // EditSaveOriginalTo
  virtual void setSaveOriginalToEnabled(bool enabled) = 0;
  virtual void setSaveOriginal(bool checked) = 0;  // CheckSaveOriginal
  virtual bool saveOriginal() const = 0;
  virtual void setOverwrite(bool checked) = 0;  // CheckOverwrite
  virtual bool overwrite() const = 0;
  virtual void selectQuality(int index) = 0;           // ComboDownloadVideoQuality
  virtual void setAdminMemoVisible(bool visible) = 0;  // MemoAdminNeeded
  // Brings the " General " page to the front with the focus in EditSaveTo.
  virtual void showGeneralPage() = 0;
  // Closes the dialog as accepted (after OK).
  virtual void closeDialog() = 0;
};

// The settings dialog: loads the controls from the preferences each time it is
// shown and stores and saves the shown ones (conversions at once, output
// folder, overwrite) on OK. The quality choice and the copy of the source file
// are loaded into their hidden controls but never stored. Any other way of
// closing discards the edits, because the next showing loads everything afresh.
class TFormSettings {
 public:
  static constexpr int kMinThreads = 1;
  static constexpr int kMaxThreads = 10;
  // In English; the dialog shows them translated (context "Settings").
  static constexpr std::array<const char*, 5> kQualityItems = {
      NORVALE_TR_NOOP("Settings", "Default Quality (don't try to find better quality)"),
      NORVALE_TR_NOOP("Settings", "Normal Quality (NQ)"),
      NORVALE_TR_NOOP("Settings", "High Quality (HQ) if available, NQ if not"),
      NORVALE_TR_NOOP("Settings", "High Definition (720p HD) if available, HQ if not"),
      NORVALE_TR_NOOP("Settings", "High Definition (1080p HD) if available, 720p HD if not"),
  };

  explicit TFormSettings(SettingsView& view) : view_(view) {}

  void FormShow();
  void ButtonOKClick();
  void CheckSaveOriginalClick();

 private:
  SettingsView& view_;
};
