#include "ui/qt/SettingsDialog.h"

#include "ui/qt/Style.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <initializer_list>

namespace {

// Wide enough for a usual folder path; the height is what the layout needs.
constexpr int kPreferredWidth = 481;
// Room for a window manager's title bar and borders, not yet known when the
// dialog is sized.
const QMargins kFrameGuess(4, 32, 4, 4);
// Longer than any Linux path (PATH_MAX), so a picked folder is never cut.
constexpr int kMaxPathLength = 4096;

// text is marked for lupdate where the label is made.
QLabel* Label(const char* text, QWidget* parent) {
  return new QLabel(QCoreApplication::translate("SettingsDialog", text), parent);
}

}  // namespace

SettingsDialog::SettingsDialog(QWidget* parent) : QDialog(parent), form_(*this) {
  setWindowTitle(QCoreApplication::translate("SettingsDialog", "Settings"));

  MainPageControl = new QTabWidget(this);
  TabSheetDownload = BuildGeneralPage();
  TabIntegration = BuildExtrasPage();
  MainPageControl->addTab(TabSheetDownload, QCoreApplication::translate("SettingsDialog", " General "));
  int extras = MainPageControl->addTab(TabIntegration, QCoreApplication::translate("SettingsDialog", "Extras"));
  // Its browser buttons have no meaning for a converter of local files.
  MainPageControl->setTabVisible(extras, false);

  ButtonOK = new QPushButton(QCoreApplication::translate("SettingsDialog", "OK"), this);
  ButtonOK->setDefault(true);
  connect(ButtonOK, &QPushButton::clicked, this, [this] { form_.ButtonOKClick(); });
  // Rejecting stores nothing: the next showing loads the settings afresh.
  ButtonCancel = new QPushButton(QCoreApplication::translate("SettingsDialog", "Cancel"), this);
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

  QHBoxLayout* buttons = norvale_style::ButtonRow(ButtonOK);
  buttons->addWidget(ButtonCancel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->addWidget(MainPageControl, 1);
  layout->addLayout(buttons);

  // Sized by its layout, not fixed: the height follows the font, the
  // language and the scale, and a small screen at double scale still shows
  // the whole dialog, its buttons included.
  layout->activate();
  QSize size = sizeHint().expandedTo(QSize(kPreferredWidth, 0));
  if (QScreen* shown = parent ? parent->screen() : screen())
    size = size.boundedTo(shown->availableGeometry().marginsRemoved(kFrameGuess).size());
  resize(size.expandedTo(minimumSizeHint()));
}

QWidget* SettingsDialog::BuildGeneralPage() {
  auto* page = new QWidget;

  auto* engine = new QGroupBox(QCoreApplication::translate("SettingsDialog", " Conversions "), page);
  // The text stays editable: a read-only spin box refuses its arrows, keys and
  // wheel too. The range and the validator keep a typed number within bounds.
  SpinNumberOfThreads = new QSpinBox(engine);
  QLabel* threadsLabel = Label(QT_TRANSLATE_NOOP("SettingsDialog", "Conversions at once"), engine);
  threadsLabel->setBuddy(SpinNumberOfThreads);
  SpinNumberOfThreads->setAccessibleName(threadsLabel->text());
  auto* engineLayout = new QHBoxLayout(engine);
  engineLayout->addWidget(threadsLabel);
  engineLayout->addStretch(1);
  engineLayout->addWidget(SpinNumberOfThreads);

  auto* files = new QGroupBox(QCoreApplication::translate("SettingsDialog", " Converted files "), page);
  ComboDownloadVideoQuality = new QComboBox(files);
  for (const char* item : TFormSettings::kQualityItems)
    ComboDownloadVideoQuality->addItem(QCoreApplication::translate("Settings", item));
  CheckSaveOriginal = new QCheckBox(
      QCoreApplication::translate("SettingsDialog", "Keep a copy of the original (unconverted) file"), files);
  connect(CheckSaveOriginal, &QCheckBox::clicked, this, [this] { form_.CheckSaveOriginalClick(); });
  CheckOverwrite = new QCheckBox(QCoreApplication::translate("SettingsDialog", "Overwrite existing files"), files);
  QLabel* qualityLabel = Label(QT_TRANSLATE_NOOP("SettingsDialog", "Video Quality"), files);
  QLabel* originalsLabel = Label(QT_TRANSLATE_NOOP("SettingsDialog", "Save original files to folder"), files);
  QWidget* originalsBox = FolderBox(EditSaveOriginalTo, BrowseSaveOriginalTo);
  // A quality to pick among a site's streams and a copy of the source file as
  // downloaded mean nothing for local files; OK leaves their stored values alone.
  for (QWidget* unused : std::initializer_list<QWidget*>{qualityLabel, ComboDownloadVideoQuality, originalsLabel,
                                                         originalsBox, CheckSaveOriginal})
    unused->setVisible(false);

  auto* filesLayout = new QVBoxLayout(files);
  filesLayout->setSpacing(4);
  filesLayout->addWidget(qualityLabel);
  filesLayout->addWidget(ComboDownloadVideoQuality);
  QLabel* saveToLabel = Label(QT_TRANSLATE_NOOP("SettingsDialog", "Save converted files to folder"), files);
  QWidget* saveToBox = FolderBox(EditSaveTo, BrowseSaveTo);
  saveToLabel->setBuddy(EditSaveTo);
  EditSaveTo->setAccessibleName(saveToLabel->text());
  filesLayout->addWidget(saveToLabel);
  filesLayout->addWidget(saveToBox);
  filesLayout->addWidget(originalsLabel);
  filesLayout->addWidget(originalsBox);
  filesLayout->addSpacing(2);
  filesLayout->addWidget(CheckSaveOriginal);
  filesLayout->addWidget(CheckOverwrite);

  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->addWidget(engine);
  layout->addWidget(files);
  layout->addStretch(1);
  return page;
}

QWidget* SettingsDialog::BuildExtrasPage() {
  auto* page = new QWidget;
  auto* browsers = new QGroupBox(QCoreApplication::translate("SettingsDialog", " Browser integration "), page);
  CheckBrowserIE = new QCheckBox(
      QCoreApplication::translate("SettingsDialog", "Add Download button to Internet Explorer"), browsers);
  CheckBrowserFF =
      new QCheckBox(QCoreApplication::translate("SettingsDialog", "Add Download button to Firefox"), browsers);
  // Norvale has no browser buttons to add; boxes that could be ticked would
  // promise something that never happens.
  for (QCheckBox* box : {CheckBrowserIE, CheckBrowserFF}) {
    box->setEnabled(false);
    box->setToolTip(QCoreApplication::translate("SettingsDialog", "Not available in this version of Norvale"));
  }
  auto* browsersLayout = new QVBoxLayout(browsers);
  browsersLayout->addWidget(CheckBrowserIE);
  browsersLayout->addWidget(CheckBrowserFF);

  MemoAdminNeeded = new QPlainTextEdit(page);
  MemoAdminNeeded->setReadOnly(true);
  MemoAdminNeeded->setFocusPolicy(Qt::NoFocus);
  MemoAdminNeeded->setPlainText(
      QCoreApplication::translate("SettingsDialog", "You must be logged in as administrator\nto change these options"));
  MemoAdminNeeded->setFrameShape(QFrame::NoFrame);
  MemoAdminNeeded->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  MemoAdminNeeded->setFixedHeight(MemoAdminNeeded->fontMetrics().lineSpacing() * 2 + 18);
  MemoAdminNeeded->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: white; border-radius: 4px; "
                                                "padding: 4px 6px; }")
                                     .arg(QColor(norvale_style::kNoticeBackground).name()));
  MemoAdminNeeded->hide();

  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->addWidget(browsers);
  layout->addWidget(MemoAdminNeeded);
  layout->addStretch(1);
  return page;
}

QWidget* SettingsDialog::FolderBox(QLineEdit*& edit, QPushButton*& browse) {
  auto* box = new QWidget;
  edit = new QLineEdit(box);
  edit->setMaxLength(kMaxPathLength);
  browse = new QPushButton(QCoreApplication::translate("SettingsDialog", "Browse…"), box);
  browse->setAutoDefault(false);
  QLineEdit* target = edit;
  connect(browse, &QPushButton::clicked, this, [this, target] { BrowseFolder(target); });
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(edit, 1);
  layout->addWidget(browse);
  return box;
}

void SettingsDialog::BrowseFolder(QLineEdit* edit) {
  QString folder = QFileDialog::getExistingDirectory(
      this, QCoreApplication::translate("SettingsDialog", "Select folder to save videos to"), edit->text(),
      QFileDialog::ShowDirsOnly);
  if (folder.isEmpty()) return;  // the user cancelled
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  edit->setText(folder);
}

void SettingsDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window manager showing the dialog again (after minimising) is not a new
  // showing: reloading then would throw away what the user is editing.
  if (!event->spontaneous()) form_.FormShow();
}

std::string SettingsDialog::PathOf(const QLineEdit* edit) const {
  const ShownPath& path = edit == EditSaveTo ? saveToPath_ : saveOriginalToPath_;
  if (edit->text() == path.shown) return path.bytes;
  return QFile::encodeName(edit->text()).toStdString();
}

void SettingsDialog::SetPath(QLineEdit* edit, const std::string& path) {
  ShownPath& shown = edit == EditSaveTo ? saveToPath_ : saveOriginalToPath_;
  shown.bytes = path;
  shown.shown = QFile::decodeName(QByteArray::fromStdString(path));
  edit->setText(shown.shown);
}

void SettingsDialog::setThreadBounds(int minimum, int maximum) { SpinNumberOfThreads->setRange(minimum, maximum); }
void SettingsDialog::setThreads(int value) { SpinNumberOfThreads->setValue(value); }
int SettingsDialog::threads() const { return SpinNumberOfThreads->value(); }
void SettingsDialog::setSaveTo(const std::string& folder) { SetPath(EditSaveTo, folder); }
std::string SettingsDialog::saveTo() const { return PathOf(EditSaveTo); }
void SettingsDialog::setSaveOriginalTo(const std::string& folder) { SetPath(EditSaveOriginalTo, folder); }

void SettingsDialog::setSaveOriginalToEnabled(bool enabled) {
  EditSaveOriginalTo->setEnabled(enabled);
  BrowseSaveOriginalTo->setEnabled(enabled);
}

void SettingsDialog::setSaveOriginal(bool checked) { CheckSaveOriginal->setChecked(checked); }
bool SettingsDialog::saveOriginal() const { return CheckSaveOriginal->isChecked(); }
void SettingsDialog::setOverwrite(bool checked) { CheckOverwrite->setChecked(checked); }
bool SettingsDialog::overwrite() const { return CheckOverwrite->isChecked(); }
void SettingsDialog::selectQuality(int index) { ComboDownloadVideoQuality->setCurrentIndex(index); }
void SettingsDialog::setAdminMemoVisible(bool visible) { MemoAdminNeeded->setVisible(visible); }

void SettingsDialog::showGeneralPage() {
  MainPageControl->setCurrentWidget(TabSheetDownload);
  EditSaveTo->setFocus();
}

void SettingsDialog::closeDialog() { accept(); }
