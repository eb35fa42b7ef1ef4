// The window's side of MainWindowView: what the logic sets and reads.
#include "ui/qt/MainWindow.h"

#include "ui/qt/MainWindowShared.h"
#include "ui/qt/NoticeWindow.h"
#include "ui/qt/PlaceholderPicture.h"
#include "ui/qt/QueueListWidget.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>

using namespace norvale_mainwindow;

QueueListView& MainWindow::queueList() { return *list_; }

bool MainWindow::placeholderVisible() const { return listStack_->currentWidget() == placeholder_; }

void MainWindow::setPlaceholderVisible(bool visible) {
  bool focused = placeholder_->hasFocus() || list_->hasFocus();
  listStack_->setCurrentWidget(visible ? static_cast<QWidget*>(placeholder_) : listPage_);
  // The focus moves with the place, not on to the next control.
  if (focused) (visible ? static_cast<QWidget*>(placeholder_) : list_)->setFocus();
}

void MainWindow::setStatusLine(const std::string& text) {
  statusLine_->setText(Text(text));
  statusLine_->setVisible(!text.empty());
}

void MainWindow::setWindowCaption(const std::string& text) { setWindowTitle(Text(text)); }

bool MainWindow::windowActive() const { return isActiveWindow() && !isMinimized(); }

void MainWindow::setDeleteEnabled(bool enabled) { buttonDelete_->setEnabled(enabled); }

// The box cannot be typed into, so its text is always the folder last set:
// that exact path is kept and given back, also when it is not valid UTF-8 and
// would not survive a trip through the box's display text.
std::string MainWindow::saveToText() const { return saveTo_; }

void MainWindow::setSaveToText(const std::string& text) {
  saveTo_ = text;
  editSaveTo_->setText(Text(text));
  editSaveTo_->setToolTip(Text(text));
}

int MainWindow::clientHeight() const { return height(); }

void MainWindow::setClientHeight(int h) {
  layout()->activate();  // the minimum follows the fold before the resize
  resize(width(), h);
}

bool MainWindow::advancedVisible() const { return !panelAdvanced_->isHidden(); }

// The window folds with the panel: the panel's height (and the gap above it)
// is taken off and given back, so the rest keeps the size the user chose.
void MainWindow::setAdvancedVisible(bool visible) {
  if (visible == advancedVisible()) return;
  int share = panelAdvanced_->sizeHint().height() + layout()->spacing();
  // Read before the panel changes: showing it raises the window's minimum
  // at once, which may already have made the window taller.
  int target = visible ? height() + share : height() - share;
  panelAdvanced_->setVisible(visible);
  if (!isVisible() || isMaximized() || isFullScreen()) return;
  setClientHeight(target);
}

int MainWindow::advancedLabelBottom() const {
  return labelAdvanced_->mapTo(this, QPoint(0, labelAdvanced_->height())).y();
}

void MainWindow::setAdvancedLabelUnderlined(bool underlined) {
  QFont f = labelAdvanced_->font();
  f.setUnderline(underlined);
  labelAdvanced_->setFont(f);
}

void MainWindow::showAlert(const std::string& caption, const std::string& text, int closeDelayMs) {
  notice_->popUp(Text(caption), Text(text), closeDelayMs);
}

void MainWindow::setAlertCloseDelay(int closeDelayMs) { notice_->setCloseDelay(closeDelayMs); }

void MainWindow::activate() {
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}

void MainWindow::closeWindow() { close(); }
