#pragma once

#include "ui/dialogs/TFormAbout.h"

#include <QDialog>

#include <string>

class QLabel;
class QPushButton;
class QTextBrowser;

// The About box's widgets over TFormAbout. Links open in the user's browser
// through the platform shell; key presses of the box, its OK button and its
// list all reach FormKeyDown.
class AboutDialog : public QDialog, private AboutView {
  Q_OBJECT

 public:
  explicit AboutDialog(QWidget* parent = nullptr, const std::string& converterProgram = "ffmpeg");

  TFormAbout& form() { return form_; }

  QLabel* sLabelFX1 = nullptr;  // the product name
  QLabel* sLabelFX2 = nullptr;  // the version line
  QTextBrowser* HTMListBox1 = nullptr;
  QPushButton* ButtonOK = nullptr;

  // The Qt key code as the dialog logic knows it (ui/dialogs/Keys.h).
  static int LogicKey(int qtKey);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setTitle(const std::string& text) override;
  void setVersionLine(const std::string& text) override;
  void setListLines(const std::vector<std::string>& lines) override;
  void closeDialog() override;

  TFormAbout form_;
};
