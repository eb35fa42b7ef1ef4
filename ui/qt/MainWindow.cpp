#include "ui/qt/MainWindow.h"

#include "ui/TFormMain.h"
#include "ui/qt/ChoiceCombo.h"
#include "ui/qt/NoticeWindow.h"
#include "ui/qt/PlaceholderPicture.h"
#include "ui/qt/QueueListWidget.h"
#include "ui/qt/Style.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

namespace {

constexpr int kClientWidth = 604;
constexpr int kClientHeight = 432;

QString Text(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string Std(const QString& s) { return s.toUtf8().toStdString(); }

// "Video Files|*.AVI;*.MP4;|All Files|*.*" as Qt wants it: "Video Files (*.avi *.AVI ...)".
QString QtFilter(const std::string& filter) {
  QStringList parts = Text(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& p : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
      patterns << p.toLower();
      if (p != p.toLower()) patterns << p;
    }
    out << QString("%1 (%2)").arg(parts[i], patterns.join(' '));
  }
  return out.join(";;");
}

QLabel* SmallLabel(const QString& text, QWidget* parent, int x, int y) {
  auto* label = new QLabel(text, parent);
  label->move(x, y);
  label->adjustSize();
  return label;
}

}  // namespace

MainWindow::MainWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
  setWindowTitle("Norvale");
  setMinimumSize(kClientWidth, 300);
  resize(kClientWidth, kClientHeight);
  // Files and folders dropped anywhere on the window, the list and the
  // picture included (neither takes drops itself).
  setAcceptDrops(true);
  build();
}

MainWindow::~MainWindow() { delete notice_; }

QPushButton* MainWindow::addButton(const QString& caption, int y) {
  auto* b = new QPushButton(caption, this);
  b->setGeometry(497, y, 99, 25);
  // The buttons are narrow: keep the captions whole.
  b->setStyleSheet("QPushButton { padding-left: 2px; padding-right: 2px; }");
  buttons_.push_back(b);
  return b;
}

QPushButton* MainWindow::button(const QString& caption) const {
  for (QPushButton* b : buttons_)
    if (b->text() == caption) return b;
  return nullptr;
}

void MainWindow::build() {
  using namespace norvale_style;
  QPalette listPalette = palette();
  listPalette.setColor(QPalette::Base, QColor(kListBackground));

  auto* title = new QLabel("Norvale", this);
  title->setFont(HeadingFont(22, true));
  title->setStyleSheet(QString("color: %1;").arg(QColor(kAccent).name()));
  title->move(12, 8);
  title->adjustSize();
  auto* subtitle = new QLabel("video converter", this);
  subtitle->setStyleSheet(QString("color: %1;").arg(QColor(kMutedText).name()));
  subtitle->move(title->x() + title->width() + 8, 19);
  subtitle->adjustSize();

  exitButton_ = new QToolButton(this);
  exitButton_->setGeometry(574, 5, 25, 20);
  exitButton_->setText("\u2715");
  exitButton_->setAutoRaise(true);
  exitButton_->setToolTip("Exit Norvale");

  list_ = new QueueListWidget(this);
  // A little shorter than the picture, for the status line under it.
  list_->setGeometry(10, 46, 478, 136);
  list_->setPalette(listPalette);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  list_->hide();
  placeholder_ = new PlaceholderPicture(this);
  placeholder_->setGeometry(10, 46, 478, 151);
  statusLine_ = new QLabel(this);
  statusLine_->setGeometry(12, 183, 476, 16);
  statusLine_->setStyleSheet(QString("color: %1;").arg(QColor(kMutedText).name()));
  statusLine_->hide();

  addButton("Add file(s)", 46);
  buttonDelete_ = addButton("Delete from list", 78);
  buttonDelete_->setEnabled(false);
  addButton("About", 109);
  addButton("Help", 140);
  addButton("Show videos", 171);

  SmallLabel("Save to folder", this, 10, 205);
  editSaveTo_ = new QLineEdit(this);
  editSaveTo_->setGeometry(10, 222, 454, 21);
  editSaveTo_->setReadOnly(true);  // picked through the folder dialog only
  editSaveTo_->setMaxLength(4096);
  browseSaveTo_ = new QToolButton(this);
  browseSaveTo_->setGeometry(466, 222, 22, 21);
  browseSaveTo_->setText("\u2026");
  browseSaveTo_->setToolTip("Select folder to save videos to");

  socialBadge_ = new QLabel(this);
  socialBadge_->setGeometry(496, 202, 101, 34);
  socialBadge_->setAlignment(Qt::AlignCenter);
  socialBadge_->setText("<b>f</b>&nbsp; Follow us");
  socialBadge_->setStyleSheet(
      QString("background: %1; color: white; border-radius: 4px;").arg(QColor(59, 89, 152).name()));
  socialBadge_->setCursor(Qt::PointingHandCursor);
  socialBadge_->setToolTip("Click to visit our Facebook page");
  socialBadge_->installEventFilter(this);

  labelAdvanced_ = new QLabel("Advanced options", this);
  // Top plus height is 311 as in the original layout, so the folded window
  // is 321 pixels high; the label is a little taller so its text is whole.
  labelAdvanced_->setGeometry(336, 295, 140, 16);
  labelAdvanced_->setStyleSheet(QString("color: %1;").arg(QColor(kAccent).name()));
  labelAdvanced_->setCursor(Qt::PointingHandCursor);
  labelAdvanced_->installEventFilter(this);

  panelAdvanced_ = new QWidget(this);
  panelAdvanced_->setGeometry(10, 316, 478, 105);

  // Beside the device list, so it stays visible when the advanced options
  // are folded away.
  addButton("Settings", 264);

  notice_ = new NoticeWindow();
}

void MainWindow::buildChoices(TFormMain& form) {
  ProfileChoices& c = form.choices;
  SmallLabel("Manufacturer", this, 10, 250);
  auto* manufacturer = new ChoiceCombo(c.ComboManufacturer, this);
  manufacturer->setGeometry(10, 266, 230, 22);
  SmallLabel("Device", this, 250, 250);
  auto* device = new ChoiceCombo(c.ComboDevices, this);
  device->setGeometry(250, 266, 238, 22);

  struct Option {
    const char* label;
    ChoiceList* list;
  } options[] = {
      {"File format", &c.ComboFormat}, {"Video codec", &c.ComboVideoCodec}, {"Audio codec", &c.ComboAudioCodec},
      {"Kbps", &c.ComboKbps},          {"Resolution", &c.ComboResolution},  {"Aspect ratio", &c.ComboAspectRatio},
  };
  for (int i = 0; i < 6; ++i) {
    int x = (i % 3) * 162;
    int y = (i / 3) * 52;
    SmallLabel(options[i].label, panelAdvanced_, x, y + 4);
    auto* combo = new ChoiceCombo(*options[i].list, panelAdvanced_);
    combo->setGeometry(x, y + 20, 154, 22);
  }
}

void MainWindow::attach(TFormMain& form) {
  form_ = &form;
  buildChoices(form);
  connect(button("Add file(s)"), &QPushButton::clicked, this, [&form] { form.ButtonAddFileClick(); });
  connect(buttonDelete_, &QPushButton::clicked, this, [&form] { form.ButtonDeleteURLClick(); });
  connect(button("About"), &QPushButton::clicked, this, [&form] { form.ButtonAboutClick(); });
  connect(button("Help"), &QPushButton::clicked, this, [&form] { form.ButtonHelpClick(); });
  connect(button("Show videos"), &QPushButton::clicked, this, [&form] { form.ButtonOpenSaveToClick(); });
  connect(button("Settings"), &QPushButton::clicked, this, [&form] { form.ButtonSettingsClick(); });
  connect(exitButton_, &QToolButton::clicked, this, [&form] { form.sBitBtn1Click(); });
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [&form] { form.ListviewQueueSelectItem(); });
  list_->onDeleteKey = [&form] { form.ButtonDeleteURLClick(); };
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [&form] { form.ListviewQueueDblClick(); });
  connect(list_, &QWidget::customContextMenuRequested, this, [this, &form](const QPoint& pos) {
    QMenu menu(this);
    connect(menu.addAction("Add video"), &QAction::triggered, this, [&form] { form.ButtonAddFileClick(); });
    QAction* stop = menu.addAction("Stop");
    stop->setEnabled(form.CanStopSelected());
    connect(stop, &QAction::triggered, this, [&form] { form.StopClick(); });
    QAction* details = menu.addAction("Details\u2026");
    details->setEnabled(form.HasDetailsSelected());
    connect(details, &QAction::triggered, this, [&form] { form.DetailsClick(); });
    menu.addSeparator();
    QAction* open = menu.addAction("Open");
    open->setEnabled(form.IsSelectedConverted());
    connect(open, &QAction::triggered, this, [&form] { form.OpenClick(); });
    QAction* folder = menu.addAction("Show in folder");
    folder->setEnabled(form.IsSelectedConverted());
    connect(folder, &QAction::triggered, this, [&form] { form.ShowInFolderClick(); });
    QAction* again = menu.addAction("Convert again");
    again->setEnabled(form.IsSelectedFinished());
    connect(again, &QAction::triggered, this, [&form] { form.ConvertAgainClick(); });
    menu.addSeparator();
    connect(menu.addAction("Clear finished"), &QAction::triggered, this, [&form] { form.Clearfinished1Click(); });
    connect(menu.addAction("Clear queued"), &QAction::triggered, this, [&form] { form.Clearqueued1Click(); });
    menu.exec(list_->viewport()->mapToGlobal(pos));
  });
  connect(browseSaveTo_, &QToolButton::clicked, this, [this, &form] {
    QString folder = QFileDialog::getExistingDirectory(this, "Select folder to save videos to", editSaveTo_->text());
    if (folder.isEmpty()) return;
    std::string path = Std(folder);
    if (path.back() != '/') path += '/';  // stored folders end in a separator
    setSaveToText(path);
    form.EditSaveToChange();
  });
  placeholder_->onMouseMove = [&form](int x, int y) { form.ImageListviewMouseMove(x, y); };
  placeholder_->handCursor = [&form] { return form.placeholderHandCursor(); };
  placeholder_->onClick = [&form] { form.ImageListviewClick(); };
  notice_->onLinkClick = [&form](const QString& target) { form.AlertWindowLinkClick(Std(target)); };
}

QueueListView& MainWindow::queueList() { return *list_; }

bool MainWindow::placeholderVisible() const { return !placeholder_->isHidden(); }

void MainWindow::setPlaceholderVisible(bool visible) {
  placeholder_->setVisible(visible);
  list_->setVisible(!visible);
  statusLine_->setVisible(!visible && !statusLine_->text().isEmpty());
}

void MainWindow::setStatusLine(const std::string& text) {
  statusLine_->setText(Text(text));
  statusLine_->setVisible(!text.empty() && placeholder_->isHidden());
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

void MainWindow::focusSaveTo() { editSaveTo_->setFocus(); }

int MainWindow::clientHeight() const { return height(); }

void MainWindow::setClientHeight(int h) { resize(width(), h); }

bool MainWindow::advancedVisible() const { return !panelAdvanced_->isHidden(); }

void MainWindow::setAdvancedVisible(bool visible) { panelAdvanced_->setVisible(visible); }

int MainWindow::advancedLabelBottom() const { return labelAdvanced_->y() + labelAdvanced_->height(); }

void MainWindow::setAdvancedLabelUnderlined(bool underlined) {
  QFont f = labelAdvanced_->font();
  f.setUnderline(underlined);
  labelAdvanced_->setFont(f);
}

std::optional<std::vector<std::string>> MainWindow::chooseFiles(const std::string& title, const std::string& filter) {
  if (fileChooser) return fileChooser();
  QStringList files = QFileDialog::getOpenFileNames(this, Text(title), QString(), QtFilter(filter));
  if (files.isEmpty()) return std::nullopt;
  std::vector<std::string> out;
  for (const QString& f : files) out.push_back(Std(f));
  return out;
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

void MainWindow::showSettingsDialog() {
  if (onShowSettings) onShowSettings();
}

void MainWindow::showAboutDialog() {
  if (onShowAbout) onShowAbout();
}

bool MainWindow::ask(const std::string& text, const std::string& yes, const std::string& no) {
  QMessageBox box(QMessageBox::Question, "Norvale", Text(text), QMessageBox::NoButton, this);
  QPushButton* yesButton = box.addButton(Text(yes), QMessageBox::AcceptRole);
  QPushButton* noButton = box.addButton(Text(no), QMessageBox::RejectRole);
  box.setDefaultButton(noButton);
  box.setEscapeButton(noButton);
  box.exec();
  return box.clickedButton() == yesButton;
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
  layout->addWidget(buttons);
  dialog.exec();
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
  }
  if (form_) form_->FormShow();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The window manager's close (Alt+F4, a taskbar's menu) asks like the
  // window's own button; a close from code (a kill, a logout) does not.
  if (event->spontaneous() && form_ && !form_->FormCloseQuery()) {
    event->ignore();
    return;
  }
  if (onClosing) onClosing();
  if (form_) form_->FormClose();
  notice_->hide();
  event->accept();
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
  // The window has no title bar: a press on the background moves it, with
  // either button.
  if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return;
  if (windowHandle() && windowHandle()->startSystemMove()) return;
  dragging_ = true;
  dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) move(event->globalPosition().toPoint() - dragOffset_);
}

void MainWindow::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

void MainWindow::paintEvent(QPaintEvent*) {
  using namespace norvale_style;
  QPainter p(this);
  p.fillRect(rect(), QColor(kWindow));
  p.setPen(QColor(kBorder));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  p.drawLine(10, 38, width() - 10, 38);
  p.drawLine(10, 303, 328, 303);
}

namespace {

std::vector<std::string> LocalPaths(const QMimeData* data) {
  std::vector<std::string> paths;
  if (!data) return paths;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) paths.push_back(Std(url.toLocalFile()));
  return paths;
}

}  // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (form_ && !LocalPaths(event->mimeData()).empty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths = LocalPaths(event->mimeData());
  if (!form_ || paths.empty()) return;
  event->acceptProposedAction();
  form_->FilesDropped(paths);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (!form_) return false;
  // The label and the badge act on release; their press must not reach the
  // window, which would start moving it and keep the release for itself.
  if (event->type() == QEvent::MouseButtonPress && (watched == labelAdvanced_ || watched == socialBadge_)) return true;
  if (watched == labelAdvanced_) {
    if (event->type() == QEvent::Enter) form_->LabelAdvancedMouseEnter();
    if (event->type() == QEvent::Leave) form_->LabelAdvancedMouseLeave();
    if (event->type() == QEvent::MouseButtonRelease) form_->LabelAdvancedClick();
  } else if (watched == socialBadge_ && event->type() == QEvent::MouseButtonRelease) {
    form_->Image1Click();
  }
  return false;
}
