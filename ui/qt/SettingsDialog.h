#pragma once

#include "ui/dialogs/TFormSettings.h"

#include <QDialog>
#include <QString>

#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;

// The settings dialog's widgets over TFormSettings. The main window opens it
// with exec() and afterwards puts the stored SaveTo into its own folder box.
class SettingsDialog : public QDialog, private SettingsView {
  Q_OBJECT

 public:
  explicit SettingsDialog(QWidget* parent = nullptr);

  TFormSettings& form() { return form_; }

  // The widgets, by the names the logic uses (for the window layer and tests).
  QTabWidget* MainPageControl = nullptr;
  QWidget* TabSheetDownload = nullptr;
  QWidget* TabIntegration = nullptr;
  QSpinBox* SpinNumberOfThreads = nullptr;
  QComboBox* ComboDownloadVideoQuality = nullptr;
  QLineEdit* EditSaveTo = nullptr;
  QPushButton* BrowseSaveTo = nullptr;
  QLineEdit* EditSaveOriginalTo = nullptr;
  QPushButton* BrowseSaveOriginalTo = nullptr;
  QCheckBox* CheckSaveOriginal = nullptr;
  QCheckBox* CheckOverwrite = nullptr;
  QCheckBox* CheckBrowserIE = nullptr;
  QCheckBox* CheckBrowserFF = nullptr;
  QPlainTextEdit* MemoAdminNeeded = nullptr;
  QPushButton* ButtonOK = nullptr;
  QPushButton* ButtonCancel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* BuildGeneralPage();
  QWidget* BuildExtrasPage();
  QWidget* FolderBox(QLineEdit*& edit, QPushButton*& browse);
  void BrowseFolder(QLineEdit* edit);
  std::string PathOf(const QLineEdit* edit) const;
  void SetPath(QLineEdit* edit, const std::string& path);

  void setThreadBounds(int minimum, int maximum) override;
  void setThreads(int value) override;
  int threads() const override;
  void setSaveTo(const std::string& folder) override;
  std::string saveTo() const override;
  void setSaveOriginalTo(const std::string& folder) override;
  void setSaveOriginalToEnabled(bool enabled) override;
  void setSaveOriginal(bool checked) override;
  bool saveOriginal() const override;
  void setOverwrite(bool checked) override;
  bool overwrite() const override;
  void selectQuality(int index) override;
  void setAdminMemoVisible(bool visible) override;
  void showGeneralPage() override;
  void closeDialog() override;

  // A folder name need not be valid UTF-8; what a line edit shows may not
  // round-trip. The stored bytes are kept for as long as the text is unchanged.
  struct ShownPath {
    std::string bytes;
    QString shown;
  };
  ShownPath saveToPath_;
  ShownPath saveOriginalToPath_;

  TFormSettings form_;
};
