// The boxes the window opens for the logic: files to add, questions, help,
// the settings and about dialogs, and a failed job's details.
#include "ui/qt/MainWindow.h"

#include "core/Configuration.h"
#include "ui/TFormMain.h"
#include "ui/qt/HelpWindow.h"
#include "ui/qt/MainWindowShared.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

using namespace norvale_mainwindow;

namespace {

// "Video Files|*.AVI;*.MP4;|All Files|*.*" as Qt wants it: "Video Files (*.avi *.mp4)".
// Each pattern once, in lower case: Qt's own file dialog matches names
// without regard to case, so "*.avi" also lists "CLIP.AVI".
QString QtFilter(const std::string& filter) {
  QStringList parts = Text(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& p : parts[i + 1].split(';', Qt::SkipEmptyParts))
      if (!patterns.contains(p.toLower())) patterns << p.toLower();
    out << QString("%1 (%2)").arg(parts[i], patterns.join(' '));
  }
  return out.join(";;");
}

// The file dialog opens where the user last left it, else in the Videos
// folder, never in whatever folder Norvale was started from.
QString StartFolder() {
  QString last = Text(Config().prefs.AddFilesFolder);
  if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
  QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
  if (!videos.isEmpty() && QFileInfo(videos).isDir()) return videos;
  return QDir::homePath();
}

}  // namespace

std::optional<std::vector<std::string>> MainWindow::chooseFiles(const std::string& title, const std::string& filter) {
  if (fileChooser) return fileChooser();
  QFileDialog dialog(this, Text(title), StartFolder(), QtFilter(filter));
  dialog.setObjectName("addFiles");
  dialog.setFileMode(QFileDialog::ExistingFiles);
  // Qt's own dialog, as its filter matches names whatever their case; a
  // desktop's dialog may take "*.avi" to mean lower case only.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  Config().prefs.AddFilesFolder = Std(dialog.directory().absolutePath());
  std::vector<std::string> out;
  for (const QString& f : dialog.selectedFiles()) out.push_back(Std(f));
  return out;
}

void MainWindow::showSettingsDialog() {
  if (onShowSettings) onShowSettings();
}

void MainWindow::showHelp(const std::string& page) {
  if (!help_) {
    help_ = new HelpWindow(this);
    help_->onOutsideLink = [this](const QString& target) {
      if (form_) form_->OutsideLinkClick(Std(target));
    };
  }
  help_->showPage(Text(page));
}

void MainWindow::showAboutDialog() {
  if (onShowAbout) onShowAbout();
}

bool MainWindow::askQuestion(const std::string& text, const std::string& yes, const std::string& no,
                             bool yesByDefault) {
  QMessageBox box(QMessageBox::Question, "Norvale", Text(text), QMessageBox::NoButton, this);
  QPushButton* yesButton = box.addButton(Text(yes), QMessageBox::AcceptRole);
  QPushButton* noButton = box.addButton(Text(no), QMessageBox::RejectRole);
  box.setDefaultButton(yesByDefault ? yesButton : noButton);
  box.setEscapeButton(noButton);
  QMessageBox* outer = openQuestion_;
  openQuestion_ = &box;
  box.exec();
  openQuestion_ = outer;
  return box.clickedButton() == yesButton;
}

bool MainWindow::ask(const std::string& text, const std::string& yes, const std::string& no) {
  return askQuestion(text, yes, no, false);
}

bool MainWindow::askYesByDefault(const std::string& text, const std::string& yes, const std::string& no) {
  return askQuestion(text, yes, no, true);
}

std::optional<std::string> MainWindow::askText(const std::string& title, const std::string& label) {
  QInputDialog dialog(this);
  dialog.setObjectName("askText");
  dialog.setWindowTitle(Text(title));
  dialog.setLabelText(Text(label));
  dialog.setInputMode(QInputDialog::TextInput);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return Std(dialog.textValue());
}

void MainWindow::showDetails(const std::string& title, const std::string& text) {
  QDialog dialog(this);
  dialog.setObjectName("details");
  dialog.setWindowTitle("Norvale");
  dialog.resize(640, 400);
  auto* layout = new QVBoxLayout(&dialog);
  auto* heading = new QLabel(Text(title), &dialog);
  heading->setWordWrap(true);
  heading->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(heading);
  // The converter's lines as it wrote them: one per line, in a fixed-width
  // font, selectable for a bug report.
  auto* lines = new QPlainTextEdit(Text(text), &dialog);
  lines->setReadOnly(true);
  lines->setLineWrapMode(QPlainTextEdit::NoWrap);
  lines->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  layout->addWidget(lines);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // The whole of it at once, heading included, for a bug report or a search.
  QPushButton* copy =
      buttons->addButton(QCoreApplication::translate("MainWindow", "Copy"), QDialogButtonBox::ActionRole);
  copy->setObjectName("copyDetails");
  copy->setAutoDefault(false);
  connect(copy, &QPushButton::clicked, &dialog,
          [title, text] { QGuiApplication::clipboard()->setText(Text(title) + "\n\n" + Text(text)); });
  layout->addWidget(buttons);
  dialog.exec();
}
