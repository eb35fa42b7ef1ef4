#include "ui/qt/MainWindow.h"

#include "core/Configuration.h"
#include "ui/TFormMain.h"
#include "ui/qt/ChoiceCombo.h"
#include "ui/qt/DeviceNames.h"
#include "ui/qt/HelpWindow.h"
#include "ui/qt/NoticeWindow.h"
#include "ui/qt/PlaceholderPicture.h"
#include "ui/qt/QueueListWidget.h"
#include "ui/qt/Style.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedLayout>
#include <QStandardPaths>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

// The window's first size, and its smallest: the list keeps room for a few
// rows beside the buttons.
constexpr int kClientWidth = 604;
constexpr int kClientHeight = 432;
constexpr int kButtonWidth = 99;

QString Text(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string Std(const QString& s) { return s.toUtf8().toStdString(); }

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

// Room for a window manager's title bar and borders, before the real ones
// are known: the window is placed before it is first shown.
const QMargins kFrameGuess(4, 32, 4, 4);

QLabel* SmallLabel(const QString& text, QWidget* parent) { return new QLabel(text, parent); }

QFrame* Line(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFixedHeight(1);
  line->setStyleSheet(QString("background: %1; border: none;").arg(QColor(norvale_style::kBorder).name()));
  return line;
}

// A label that acts like a link: focusable, named for screen readers, and
// showing a frame while it has the focus.
void MakeClickable(QLabel* label, const QString& name) {
  label->setFocusPolicy(Qt::StrongFocus);
  label->setAccessibleName(name);
  label->setCursor(Qt::PointingHandCursor);
}

}  // namespace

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

// caption is the English text (marked for lupdate where the button is
// made), which also names the button for button().
QPushButton* MainWindow::addButton(const QString& caption) {
  auto* b = new QPushButton(QCoreApplication::translate("MainWindow", caption.toUtf8().constData()), this);
  b->setProperty("englishCaption", caption);
  b->setFixedWidth(kButtonWidth);
  // The buttons are narrow: keep the captions whole.
  b->setStyleSheet("QPushButton { padding-left: 2px; padding-right: 2px; }");
  b->setAccessibleName(b->text());
  buttons_.push_back(b);
  return b;
}

QPushButton* MainWindow::button(const QString& caption) const {
  for (QPushButton* b : buttons_)
    if (b->property("englishCaption").toString() == caption) return b;
  return nullptr;
}

void MainWindow::build() {
  using namespace norvale_style;
  QPalette windowPalette = palette();
  windowPalette.setColor(QPalette::Window, QColor(kWindow));
  setPalette(windowPalette);
  setAutoFillBackground(true);
  QPalette listPalette = palette();
  listPalette.setColor(QPalette::Base, QColor(kListBackground));

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(10, 6, 10, 10);
  root->setSpacing(6);

  auto* heading = new QHBoxLayout;
  heading->setSpacing(8);
  auto* title = new QLabel("Norvale", this);
  title->setFont(HeadingFont(22, true));
  title->setStyleSheet(QString("color: %1;").arg(QColor(kAccent).name()));
  heading->addWidget(title, 0, Qt::AlignBottom);
  auto* subtitle = new QLabel(QCoreApplication::translate("MainWindow", "video converter"), this);
  subtitle->setStyleSheet(QString("color: %1;").arg(QColor(kMutedText).name()));
  heading->addWidget(subtitle, 0, Qt::AlignBottom);
  heading->addStretch(1);
  root->addLayout(heading);
  root->addWidget(Line(this));

  // Two columns: what grows on the left, the narrow buttons on the right.
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(9);
  grid->setVerticalSpacing(6);
  grid->setColumnStretch(0, 1);
  grid->setRowStretch(0, 1);
  root->addLayout(grid, 1);

  // The picture and the list share one place; the status line belongs to
  // the list.
  listStack_ = new QStackedLayout;
  placeholder_ = new PlaceholderPicture(this);
  placeholder_->setMinimumSize(300, 120);
  listPage_ = new QWidget(this);
  auto* listColumn = new QVBoxLayout(listPage_);
  listColumn->setContentsMargins(0, 0, 0, 0);
  listColumn->setSpacing(1);
  list_ = new QueueListWidget(listPage_);
  list_->setPalette(listPalette);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  list_->setAccessibleName(QCoreApplication::translate("MainWindow", "Videos to convert"));
  list_->setMinimumHeight(100);
  listColumn->addWidget(list_, 1);
  statusLine_ = new QLabel(listPage_);
  statusLine_->setStyleSheet(QString("color: %1;").arg(QColor(kMutedText).name()));
  statusLine_->setContentsMargins(2, 0, 0, 0);
  statusLine_->hide();
  listColumn->addWidget(statusLine_);
  listStack_->addWidget(placeholder_);
  listStack_->addWidget(listPage_);
  grid->addLayout(listStack_, 0, 0);

  auto* buttons = new QVBoxLayout;
  buttons->setSpacing(6);
  addButton(QT_TRANSLATE_NOOP("MainWindow", "Add file(s)"));
  buttonDelete_ = addButton(QT_TRANSLATE_NOOP("MainWindow", "Delete from list"));
  buttonDelete_->setEnabled(false);
  addButton(QT_TRANSLATE_NOOP("MainWindow", "About"));
  addButton(QT_TRANSLATE_NOOP("MainWindow", "Help"));
  addButton(QT_TRANSLATE_NOOP("MainWindow", "Show videos"));
  for (QPushButton* b : buttons_) buttons->addWidget(b);
  buttons->addStretch(1);
  grid->addLayout(buttons, 0, 1);

  auto* saveTo = new QVBoxLayout;
  saveTo->setSpacing(2);
  auto* saveToLabel = SmallLabel(QCoreApplication::translate("MainWindow", "Save to folder"), this);
  saveTo->addWidget(saveToLabel);
  auto* saveToRow = new QHBoxLayout;
  saveToRow->setSpacing(2);
  editSaveTo_ = new QLineEdit(this);
  editSaveTo_->setReadOnly(true);  // picked through the folder dialog only
  editSaveTo_->setMaxLength(4096);
  editSaveTo_->setAccessibleName(saveToLabel->text());
  saveToLabel->setBuddy(editSaveTo_);
  saveToRow->addWidget(editSaveTo_, 1);
  browseSaveTo_ = new QToolButton(this);
  browseSaveTo_->setText("\u2026");
  browseSaveTo_->setToolTip(QCoreApplication::translate("MainWindow", "Select folder to save videos to"));
  browseSaveTo_->setAccessibleName(browseSaveTo_->toolTip());
  browseSaveTo_->setFocusPolicy(Qt::StrongFocus);
  saveToRow->addWidget(browseSaveTo_);
  saveTo->addLayout(saveToRow);
  grid->addLayout(saveTo, 1, 0);

  socialBadge_ = new QLabel(this);
  socialBadge_->setFixedSize(kButtonWidth + 2, 34);
  socialBadge_->setAlignment(Qt::AlignCenter);
  socialBadge_->setText("<b>f</b>&nbsp; " + QCoreApplication::translate("MainWindow", "Follow us").toHtmlEscaped());
  socialBadge_->setStyleSheet(QString("QLabel { background: %1; color: white; border-radius: 4px; }"
                                      "QLabel:focus { border: 2px solid %2; }")
                                  .arg(QColor(59, 89, 152).name(), QColor(kText).name()));
  socialBadge_->setToolTip(QCoreApplication::translate("MainWindow", "Click to visit our Facebook page"));
  MakeClickable(socialBadge_, QCoreApplication::translate("MainWindow", "Follow us"));
  socialBadge_->installEventFilter(this);
  grid->addWidget(socialBadge_, 1, 1, Qt::AlignBottom);

  // The drop-downs come with the form (attach); their rows are ready here.
  deviceGrid_ = new QGridLayout;
  deviceGrid_->setHorizontalSpacing(10);
  deviceGrid_->setVerticalSpacing(2);
  grid->addLayout(deviceGrid_, 2, 0);
  // Beside the device list, so it stays visible when the advanced options
  // are folded away.
  grid->addWidget(addButton(QT_TRANSLATE_NOOP("MainWindow", "Settings")), 2, 1, Qt::AlignBottom);

  auto* foldRow = new QHBoxLayout;
  foldRow->setSpacing(8);
  foldRow->addWidget(Line(this), 1, Qt::AlignVCenter);
  labelAdvanced_ = new QLabel(QCoreApplication::translate("MainWindow", "Advanced options"), this);
  labelAdvanced_->setStyleSheet(QString("QLabel { color: %1; padding: 0 2px; border: 1px solid transparent; }"
                                        "QLabel:focus { border: 1px dotted %1; }")
                                    .arg(QColor(kAccent).name()));
  MakeClickable(labelAdvanced_, labelAdvanced_->text());
  labelAdvanced_->installEventFilter(this);
  foldRow->addWidget(labelAdvanced_);
  foldRow->addSpacing(150);
  grid->addLayout(foldRow, 3, 0);

  panelAdvanced_ = new QWidget(this);
  advancedGrid_ = new QGridLayout(panelAdvanced_);
  advancedGrid_->setContentsMargins(0, 0, 0, 0);
  advancedGrid_->setHorizontalSpacing(8);
  advancedGrid_->setVerticalSpacing(2);
  grid->addWidget(panelAdvanced_, 4, 0);

  notice_ = new NoticeWindow();
}

void MainWindow::buildChoices(TFormMain& form) {
  ProfileChoices& c = form.choices;
  struct Choice {
    const char* label;
    ChoiceList* list;
    const char* toolTip = nullptr;
    QString (*shown)(const std::string&) = nullptr;
  };
  auto add = [this](QGridLayout* grid, const Choice& choice, int row, int column, QWidget* parent) {
    auto* label = SmallLabel(QCoreApplication::translate("MainWindow", choice.label), parent);
    auto* combo = new ChoiceCombo(*choice.list, parent, choice.shown);
    combo->setAccessibleName(label->text());
    if (choice.toolTip) {
      QString tip = QCoreApplication::translate("MainWindow", choice.toolTip);
      label->setToolTip(tip);
      combo->setToolTip(tip);
      combo->setAccessibleDescription(tip);
    }
    combo->setMinimumWidth(100);
    label->setBuddy(combo);
    grid->addWidget(label, row * 2, column);
    grid->addWidget(combo, row * 2 + 1, column);
    grid->setColumnStretch(column, 1);
    choiceCombos_.push_back(combo);
  };
  add(deviceGrid_, {QT_TRANSLATE_NOOP("MainWindow", "Manufacturer"), &c.ComboManufacturer, nullptr, ShownDeviceName}, 0,
      0, this);
  add(deviceGrid_, {QT_TRANSLATE_NOOP("MainWindow", "Device"), &c.ComboDevices, nullptr, ShownDeviceName}, 0, 1, this);
  const Choice options[] = {
      {QT_TRANSLATE_NOOP("MainWindow", "File format"), &c.ComboFormat},
      {QT_TRANSLATE_NOOP("MainWindow", "Video codec"), &c.ComboVideoCodec},
      {QT_TRANSLATE_NOOP("MainWindow", "Audio codec"), &c.ComboAudioCodec},
      // Both are ceilings, not what every file gets: a quality-based encode
      // of a simple picture uses far less than its bit rate, and a small
      // video is not enlarged.
      {QT_TRANSLATE_NOOP("MainWindow", "Kbps"), &c.ComboKbps,
       QT_TRANSLATE_NOOP("MainWindow",
                         "The video bit rate at most, in kilobits per second. A simple or small picture needs "
                         "less, and its file gets less.")},
      {QT_TRANSLATE_NOOP("MainWindow", "Resolution"), &c.ComboResolution,
       QT_TRANSLATE_NOOP("MainWindow",
                         "The picture size at most. A smaller video is not enlarged, and the picture keeps its "
                         "shape: black bars fill the rest.")},
      {QT_TRANSLATE_NOOP("MainWindow", "Aspect ratio"), &c.ComboAspectRatio},
  };
  for (int i = 0; i < 6; ++i) add(advancedGrid_, options[i], i / 3, i % 3, panelAdvanced_);
  advancedGrid_->setRowMinimumHeight(1, 28);  // a little air between the two rows
}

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
  std::vector<QWidget*> order = {placeholder_, choiceCombos_[0], choiceCombos_[1], list_};
  for (QPushButton* b : buttons_)
    if (b != button("Settings")) order.push_back(b);
  order.insert(order.end(), {editSaveTo_, browseSaveTo_, button("Settings"), labelAdvanced_});
  order.insert(order.end(), choiceCombos_.begin() + 2, choiceCombos_.end());
  order.push_back(socialBadge_);
  for (size_t i = 0; i + 1 < order.size(); ++i) QWidget::setTabOrder(order[i], order[i + 1]);
}

QRect MainWindow::PlaceInside(const QRect& area, QSize size, const QPoint* remembered) {
  size = size.boundedTo(area.size());
  QPoint at = remembered ? *remembered : area.center() - QPoint(size.width() / 2, size.height() / 2);
  at.setX(std::clamp(at.x(), area.left(), area.left() + area.width() - size.width()));
  at.setY(std::clamp(at.y(), area.top(), area.top() + area.height() - size.height()));
  return QRect(at, size);
}

void MainWindow::placeOnScreen() {
  const Preferences& p = Config().prefs;
  bool remembered = p.WindowWidth > 0 && p.WindowHeight > 0;
  QPoint at(p.WindowX, p.WindowY);
  QScreen* screen = remembered ? QGuiApplication::screenAt(at) : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  panelAdvanced_->setVisible(p.AdvancedOptionsShown);
  QMargins frame =
      windowHandle() && !windowHandle()->frameMargins().isNull() ? windowHandle()->frameMargins() : kFrameGuess;
  QRect area = screen->availableGeometry().marginsRemoved(frame);
  layout()->activate();
  // A screen too low for the whole window (a small laptop at double scale)
  // gets it folded rather than cut.
  if (advancedVisible() && minimumHeight() > area.height()) {
    panelAdvanced_->hide();
    layout()->activate();
  }
  QSize size = remembered ? QSize(p.WindowWidth, p.WindowHeight) : QSize(kClientWidth, kClientHeight);
  // Client coordinates both ways: a position with the frame in it comes
  // back shifted by the title bar under some window managers.
  setGeometry(PlaceInside(area, size.expandedTo(minimumSize()), remembered ? &at : nullptr));
}

void MainWindow::rememberPlace() {
  Preferences& p = Config().prefs;
  bool normal = !isMaximized() && !isFullScreen();
  QRect client = normal ? geometry() : normalGeometry();
  p.WindowX = client.x();
  p.WindowY = client.y();
  p.WindowWidth = client.width();
  p.WindowHeight = client.height();
  p.AdvancedOptionsShown = advancedVisible();
}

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
