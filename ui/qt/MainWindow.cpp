// The window's life: made, connected to the logic, shown and closed.
#include "ui/qt/MainWindow.h"

#include "ui/TFormMain.h"
#include "ui/qt/HelpWindow.h"
#include "ui/qt/MainWindowShared.h"
#include "ui/qt/NoticeWindow.h"
#include "ui/qt/PlaceholderPicture.h"
#include "ui/qt/QueueListWidget.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

using namespace norvale_mainwindow;

MainWindow::MainWindow() : QWidget(nullptr, Qt::Window) {
  setWindowTitle("Norvale");
  setObjectName("mainWindow");
  // Files and folders dropped anywhere on the window, the list and the
  // picture included (neither takes drops itself).
  setAcceptDrops(true);
  build();
  resize(kClientWidth, kClientHeight);
}

MainWindow::~MainWindow() { delete notice_; }

void MainWindow::attach(TFormMain& form) {
  form_ = &form;
  buildChoices(form);
  buildShortcuts(form);
  setTabOrder();
  connect(button("Add file(s)"), &QPushButton::clicked, this, [&form] { form.ButtonAddFileClick(); });
  connect(buttonDelete_, &QPushButton::clicked, this, [&form] { form.ButtonDeleteURLClick(); });
  connect(button("About"), &QPushButton::clicked, this, [&form] { form.ButtonAboutClick(); });
  connect(button("Help"), &QPushButton::clicked, this, [&form] { form.ButtonHelpClick(); });
  connect(button("Show videos"), &QPushButton::clicked, this, [&form] { form.ButtonOpenSaveToClick(); });
  connect(button("Settings"), &QPushButton::clicked, this, [&form] { form.ButtonSettingsClick(); });
  connect(button("Preview"), &QPushButton::clicked, this, [&form] { form.PreviewClick(); });
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [&form] { form.ListviewQueueSelectItem(); });
  list_->onDeleteKey = [&form] { form.ButtonDeleteURLClick(); };
  connect(list_, &QAbstractItemView::doubleClicked, this, [&form] { form.ListviewQueueDblClick(); });
  connect(list_, &QWidget::customContextMenuRequested, this, [this, &form](const QPoint& pos) {
    QMenu menu(this);
    connect(menu.addAction(QCoreApplication::translate("MainWindow", "Add video")), &QAction::triggered, this,
            [&form] { form.ButtonAddFileClick(); });
    QAction* stop = menu.addAction(QCoreApplication::translate("MainWindow", "Stop"));
    stop->setEnabled(form.CanStopSelected());
    connect(stop, &QAction::triggered, this, [&form] { form.StopClick(); });
    QAction* preview = menu.addAction(QCoreApplication::translate("MainWindow", "Preview"));
    preview->setEnabled(form.CanPreview(form.PreviewTargetRow()));
    connect(preview, &QAction::triggered, this, [&form] { form.PreviewClick(); });
    QAction* details = menu.addAction(QCoreApplication::translate("MainWindow", "Details\u2026"));
    details->setEnabled(form.HasDetailsSelected());
    connect(details, &QAction::triggered, this, [&form] { form.DetailsClick(); });
    menu.addSeparator();
    QAction* open = menu.addAction(QCoreApplication::translate("MainWindow", "Open"));
    open->setEnabled(form.IsSelectedConverted());
    connect(open, &QAction::triggered, this, [&form] { form.OpenClick(); });
    QAction* folder = menu.addAction(QCoreApplication::translate("MainWindow", "Show in folder"));
    folder->setEnabled(form.IsSelectedConverted());
    connect(folder, &QAction::triggered, this, [&form] { form.ShowInFolderClick(); });
    QAction* again = menu.addAction(QCoreApplication::translate("MainWindow", "Convert again"));
    again->setEnabled(form.IsSelectedFinished());
    connect(again, &QAction::triggered, this, [&form] { form.ConvertAgainClick(); });
    menu.addSeparator();
    connect(menu.addAction(QCoreApplication::translate("MainWindow", "Clear finished")), &QAction::triggered, this,
            [&form] { form.Clearfinished1Click(); });
    connect(menu.addAction(QCoreApplication::translate("MainWindow", "Clear queued")), &QAction::triggered, this,
            [&form] { form.Clearqueued1Click(); });
    menu.exec(list_->viewport()->mapToGlobal(pos));
  });
  connect(browseSaveTo_, &QToolButton::clicked, this, [this, &form] {
    QString folder = QFileDialog::getExistingDirectory(this, browseSaveTo_->toolTip(), editSaveTo_->text());
    if (folder.isEmpty()) return;
    std::string path = Std(folder);
    if (path.back() != '/') path += '/';  // stored folders end in a separator
    setSaveToText(path);
    form.EditSaveToChange();
  });
  placeholder_->onMouseMove = [&form](int x, int y) { form.ImageListviewMouseMove(x, y); };
  placeholder_->handCursor = [&form] { return form.placeholderHandCursor(); };
  placeholder_->onClick = [&form] { form.ImageListviewClick(); };
  // From the keyboard there is no pointer to be over the button.
  placeholder_->onActivate = [&form] { form.ButtonAddFileClick(); };
  notice_->onLinkClick = [&form](const QString& target) { form.AlertWindowLinkClick(Std(target)); };
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  if (form_) form_->FormShow();
  // The first thing in reading order has the focus at the start.
  (placeholderVisible() ? static_cast<QWidget*>(placeholder_) : list_)->setFocus();
  // Placed here, when the settings have been read and before the window
  // system maps the window.
  placeOnScreen();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The window manager's close (Alt+F4, a taskbar's menu) asks like the
  // window's own button; a close from code (a kill, a logout) does not.
  if (event->spontaneous() && form_ && !form_->FormCloseQuery()) {
    event->ignore();
    return;
  }
  if (onClosing) onClosing();
  rememberPlace();
  if (form_) form_->FormClose();
  notice_->hide();
  // A question still open gets no answer: the form already knows it is
  // closing, and the program must not wait for a click to end.
  if (openQuestion_) openQuestion_->reject();
  event->accept();
}
