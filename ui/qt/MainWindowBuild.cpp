// Building the window's widgets: the heading, the list and its picture, the
// buttons, the save folder, the badge and the drop-downs.
#include "ui/qt/MainWindow.h"

#include "core/Configuration.h"
#include "ui/TFormMain.h"
#include "ui/qt/ChoiceCombo.h"
#include "ui/qt/DeviceNames.h"
#include "ui/qt/MainWindowShared.h"
#include "ui/qt/NoticeWindow.h"
#include "ui/qt/PlaceholderPicture.h"
#include "ui/qt/QueueListWidget.h"
#include "ui/qt/Style.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

using namespace norvale_mainwindow;

namespace {

// Parented to the given widget, which deletes it; the caller still has to place it in a layout.
QLabel* SmallLabel(const QString& text, QWidget* parent) { return new QLabel(text, parent); }

// A one-pixel horizontal rule. With the border off, the stylesheet background in the border colour
// is the whole line.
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
  // StrongFocus lets Tab and clicks reach the label, which a QLabel does not take by default. The
  // frame comes from each label's own :focus stylesheet.
  label->setFocusPolicy(Qt::StrongFocus);
  label->setAccessibleName(name);
  label->setCursor(Qt::PointingHandCursor);
}

// The size limits as the user reads them: the two words translated, the
// sizes ("25 MB") as they are.
QString ShownSizeLimit(const std::string& text) {
  // Only the two special entries are translated. Any other text, such as "25 MB", is shown as
  // stored, and the list itself keeps the English texts.
  if (text == SizeLimitChoice::kNoLimit) return QCoreApplication::translate("MainWindow", "No limit");
  if (text == SizeLimitChoice::kCustom) return QCoreApplication::translate("MainWindow", "Custom\u2026");
  return QString::fromStdString(text);
}

}  // namespace

// caption is the English text (marked for lupdate where the button is
// made), which also names the button for button().
QPushButton* MainWindow::addButton(const QString& caption) {
  // QT_TRANSLATE_NOOP hands back the English text unchanged, so translate finds the entry lupdate
  // recorded for it under MainWindow.
  auto* b = new QPushButton(QCoreApplication::translate("MainWindow", caption.toUtf8().constData()), this);
  // Kept beside the translated text so button() can find a button by its English caption in any
  // language.
  b->setProperty("englishCaption", caption);
  b->setFixedWidth(kButtonWidth);
  // The buttons are narrow: keep the captions whole.
  b->setStyleSheet("QPushButton { padding-left: 2px; padding-right: 2px; }");
  b->setAccessibleName(b->text());
  buttons_.push_back(b);
  return b;
}

// Searches every button made through addButton, Preview and Settings included, and returns nullptr
// when no caption matches exactly.
QPushButton* MainWindow::button(const QString& caption) const {
  for (QPushButton* b : buttons_)
    if (b->property("englishCaption").toString() == caption) return b;
  return nullptr;
}

// Called from the constructor, before attach. It makes the empty grids that buildChoices fills
// later and the buttons that attach connects by caption.
void MainWindow::build() {
  using namespace norvale_style;
  QPalette windowPalette = palette();
  windowPalette.setColor(QPalette::Window, QColor(kWindow));
  setPalette(windowPalette);
  setAutoFillBackground(true);
  // Copied after setPalette, so the list gets the window's palette with only its Base colour, the
  // background behind the rows, changed.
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
  // Column 0 and row 0 take all spare room, and the grid's stretch in root gives it the window's
  // extra height, so a larger window grows only the list area.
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
  // Hidden, so it takes no room in the column until it is shown.
  statusLine_->hide();
  listColumn->addWidget(statusLine_);
  // The placeholder is added first, so it is the page the stack shows at the start; listPage_ is
  // the second page.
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
  // At this point buttons_ holds just the five buttons above. Preview and Settings join it later
  // but are placed in other cells.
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
  // The label shows rich text, so the translated words are HTML-escaped to keep characters such as
  // & or < literal beside the bold letter.
  socialBadge_->setText("<b>f</b>&nbsp; " + QCoreApplication::translate("MainWindow", "Follow us").toHtmlEscaped());
  socialBadge_->setStyleSheet(QString("QLabel { background: %1; color: white; border-radius: 4px; }"
                                      "QLabel:focus { border: 2px solid %2; }")
                                  .arg(QColor(59, 89, 152).name(), QColor(kText).name()));
  socialBadge_->setToolTip(QCoreApplication::translate("MainWindow", "Click to visit our Facebook page"));
  MakeClickable(socialBadge_, QCoreApplication::translate("MainWindow", "Follow us"));
  // A QLabel has no click signal, so the badge's mouse and key events go through this window's
  // eventFilter first.
  socialBadge_->installEventFilter(this);
  grid->addWidget(socialBadge_, 1, 1, Qt::AlignBottom);

  // The drop-downs come with the form (attach); their rows are ready here.
  deviceGrid_ = new QGridLayout;
  deviceGrid_->setHorizontalSpacing(10);
  deviceGrid_->setVerticalSpacing(2);
  // Empty until buildChoices adds Manufacturer and Device: their labels go in row 0 and their
  // drop-downs in row 1, in columns 0 and 1.
  grid->addLayout(deviceGrid_, 2, 0);
  // Beside the device: a look at what the chosen device will get, before a
  // whole folder is converted for it.
  QPushButton* preview = addButton(QT_TRANSLATE_NOOP("MainWindow", "Preview"));
  preview->setToolTip(QCoreApplication::translate(
      "MainWindow",
      "Converts ten seconds from the middle of the selected video (or the first) with the choices "
      "made here, and plays them."));
  // Column 2 of row 1 is beside the Device drop-down, and AlignBottom lines the button up with it.
  deviceGrid_->addWidget(preview, 1, 2, Qt::AlignBottom);
  // Beside the device list, so it stays visible when the advanced options
  // are folded away.
  grid->addWidget(addButton(QT_TRANSLATE_NOOP("MainWindow", "Settings")), 2, 1, Qt::AlignBottom);

  auto* foldRow = new QHBoxLayout;
  foldRow->setSpacing(8);
  // The rule stretches across the row, leaving the label and a fixed 150-pixel gap at the right.
  foldRow->addWidget(Line(this), 1, Qt::AlignVCenter);
  labelAdvanced_ = new QLabel(QCoreApplication::translate("MainWindow", "Advanced options"), this);
  labelAdvanced_->setStyleSheet(QString("QLabel { color: %1; padding: 0 2px; border: 1px solid transparent; }"
                                        "QLabel:focus { border: 1px dotted %1; }")
                                    .arg(QColor(kAccent).name()));
  MakeClickable(labelAdvanced_, labelAdvanced_->text());
  // As with the badge, the label's mouse and key events go to this window's eventFilter.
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

  // Made without a parent, so it is a window of its own that Qt does not delete; the destructor
  // deletes it.
  notice_ = new NoticeWindow();
}

// Needs deviceGrid_ and advancedGrid_ from build(). A second call would add a second set of
// drop-downs.
void MainWindow::buildChoices(TFormMain& form) {
  ProfileChoices& c = form.choices;
  struct Choice {
    const char* label;
    ChoiceList* list;
    const char* toolTip = nullptr;
    QString (*shown)(const std::string&) = nullptr;
  };
  // Each choice takes two rows of its grid: the label at row*2 and the drop-down at row*2+1. For
  // example, row 1, column 2 puts them in grid rows 2 and 3.
  auto add = [this](QGridLayout* grid, const Choice& choice, int row, int column, QWidget* parent) {
    auto* label = SmallLabel(QCoreApplication::translate("MainWindow", choice.label), parent);
    // The ChoiceCombo fills itself from the list and reports the user's picks back to it; the
    // parent widget owns it.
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
    // Each used column gets the same stretch, so the drop-downs in a grid share its width equally.
    grid->setColumnStretch(column, 1);
    choiceCombos_.push_back(combo);
  };
  // ShownDeviceName translates only the listed device phrases, so the English names stored in the
  // lists still back the choices.
  add(deviceGrid_, {QT_TRANSLATE_NOOP("MainWindow", "Manufacturer"), &c.ComboManufacturer, nullptr, ShownDeviceName}, 0,
      0, this);
  add(deviceGrid_, {QT_TRANSLATE_NOOP("MainWindow", "Device"), &c.ComboDevices, nullptr, ShownDeviceName}, 0, 1, this);
  // Entries that give only a label and a list leave toolTip and shown at nullptr, so they get no
  // tooltip and show their texts as stored.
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
      {QT_TRANSLATE_NOOP("MainWindow", "Size limit"), &form.sizeLimit.list,
       QT_TRANSLATE_NOOP("MainWindow",
                         "Each converted file at most this large, for mail or a chat (1 MB = 1,000,000 bytes). "
                         "The picture gets the most the limit allows, made smaller only when it would look poor."),
       ShownSizeLimit},
  };
  // Four to a row: i / 4 is the row and i % 4 the column. File format, Video codec, Audio codec
  // and Kbps fill row 0; Resolution, Aspect ratio and Size limit fill columns 0 to 2 of row 1.
  for (int i = 0; i < 7; ++i) add(advancedGrid_, options[i], i / 4, i % 4, panelAdvanced_);
  // Grid row 1 holds the first row's drop-downs, so its 28-pixel minimum puts the gap before the
  // second row's labels.
  advancedGrid_->setRowMinimumHeight(1, 28);  // a little air between the two rows
}
