// The keyboard: the window-wide shortcuts, the Tab order, and Space or Enter
// on the labels that act like links.
#include "ui/qt/MainWindow.h"

#include "ui/TFormMain.h"
#include "ui/qt/PlaceholderPicture.h"
#include "ui/qt/QueueListWidget.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

void MainWindow::buildShortcuts(TFormMain& form) {
  struct Shortcut {
    QKeySequence keys;
    const char* name;
    std::function<void()> run;
  } shortcuts[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_O), QT_TRANSLATE_NOOP("MainWindow", "Add files"),
       [&form] { form.ButtonAddFileClick(); }},
      // Quitting asks first while files convert, like the window's close.
      {QKeySequence(Qt::CTRL | Qt::Key_Q), QT_TRANSLATE_NOOP("MainWindow", "Quit"), [&form] { form.sBitBtn1Click(); }},
      {QKeySequence(Qt::Key_Delete), QT_TRANSLATE_NOOP("MainWindow", "Delete from list"),
       [&form] { form.ButtonDeleteURLClick(); }},
      {QKeySequence(Qt::Key_F1), QT_TRANSLATE_NOOP("MainWindow", "Help"), [&form] { form.ButtonHelpClick(); }},
  };
  for (Shortcut& s : shortcuts) {
    auto* action = new QAction(QCoreApplication::translate("MainWindow", s.name), this);
    action->setShortcut(s.keys);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, s.run);
    addAction(action);
  }
}

// Tab starts where a first conversion starts: the picture's "Add your
// videos" (or the list in its place), then the device, then the list and
// the rest as one reads; the badge, which leaves for a web page, comes last.
void MainWindow::setTabOrder() {
  std::vector<QWidget*> order = {placeholder_, choiceCombos_[0], choiceCombos_[1], button("Preview"), list_};
  for (QPushButton* b : buttons_)
    if (b != button("Settings") && b != button("Preview")) order.push_back(b);
  order.insert(order.end(), {editSaveTo_, browseSaveTo_, button("Settings"), labelAdvanced_});
  order.insert(order.end(), choiceCombos_.begin() + 2, choiceCombos_.end());
  order.push_back(socialBadge_);
  for (size_t i = 0; i + 1 < order.size(); ++i) QWidget::setTabOrder(order[i], order[i + 1]);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (!form_) return false;
  // The label and the badge act on release, and on Space or Enter while
  // they have the focus.
  if (event->type() == QEvent::KeyPress && (watched == labelAdvanced_ || watched == socialBadge_)) {
    int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    if (watched == labelAdvanced_)
      form_->LabelAdvancedClick();
    else
      form_->Image1Click();
    return true;
  }
  if (watched == labelAdvanced_) {
    if (event->type() == QEvent::Enter) form_->LabelAdvancedMouseEnter();
    if (event->type() == QEvent::Leave) form_->LabelAdvancedMouseLeave();
    if (event->type() == QEvent::MouseButtonRelease) form_->LabelAdvancedClick();
  } else if (watched == socialBadge_ && event->type() == QEvent::MouseButtonRelease) {
    form_->Image1Click();
  }
  return false;
}
