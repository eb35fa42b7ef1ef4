/*
 * Drives the Qt dialogs themselves, SettingsDialog, AboutDialog and SuggestPlayerDialog, through
 * real widgets using QTest clicks, keys and wheel events. The tests check the same preferences and
 * settings file that the logic tests check. App() creates one styled QApplication that every test
 * shares, and SetUp calls it before any widget exists, then deletes the settings folder and resets
 * the preferences. A modal dialog blocks the test inside its own event loop, so WhenModalOpens
 * queues the checks before the call that opens it. StoredValue reads raw lines from the settings
 * file, and Screenshot saves renders for viewing by eye.
 */
#include "core/Configuration.h"
#include "core/SysUtils.h"
#include "platform/fakes/Fakes.h"
#include "tests/support/TestSupport.h"
#include "ui/dialogs/Links.h"
#include "ui/dialogs/SuggestPlayerCheck.h"
#include "ui/qt/AboutDialog.h"
#include "ui/qt/SettingsDialog.h"
#include "ui/qt/Style.h"
#include "ui/qt/SuggestPlayerDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QWheelEvent>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

namespace {

QApplication& App() {
  // QApplication keeps references to argc and argv, so both are static and live as long as the
  // application.
  static int argc = 1;
  static char name[] = "dialogs_qt_tests";
  static char* argv[] = {name, nullptr};
  // The application is built once on the first call and never deleted, because Qt allows one
  // application object per process and every test reuses it with the style already applied.
  static QApplication* app = [] {
    auto* a = new QApplication(argc, argv);
    norvale_style::ApplyNorvaleStyle(*a);
    return a;
  }();
  return *app;
}

// Written to the build folder so the dialogs' look can be checked by eye.
void Screenshot(QWidget& widget, const char* name) {
  QDir().mkpath(QStringLiteral(NORVALE_SCREENSHOT_DIR));
  // The macro must expand to a string literal that the compiler joins with "/%1.png", and the name
  // fills %1.
  QString path = QStringLiteral(NORVALE_SCREENSHOT_DIR "/%1.png").arg(QLatin1String(name));
  EXPECT_TRUE(widget.grab().save(path)) << path.toStdString();
}

// Runs check() once the modal dialog that is about to open is up.
void WhenModalOpens(std::function<void(QWidget&)> check) {
  // A zero-delay timer fires on the next event loop pass, which is the modal dialog's own loop
  // once the caller's click or run() opens it, so this must be called first. ASSERT_NE inside the
  // lambda only leaves the lambda.
  QTimer::singleShot(0, [check] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    check(*modal);
  });
}

// The value a key has in the settings file ("" when the key or the file is
// missing), as the next start will read it.
std::string StoredValue(const std::string& key) {
  // A missing file gives the same "" as a missing key.
  if (!std::filesystem::exists(Configuration::SettingsPath())) return "";
  std::istringstream lines(testing_support::ReadFile(Configuration::SettingsPath()));
  // rfind at position 0 is a prefix test, the "=" keeps "SaveTo" from matching a longer key, and
  // the first match wins. The value comes back as written, so strings keep their quotes, as in
  // "\"/data/out/\"".
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  return "";
}

// Where the style draws the spin box's up arrow, as a mouse would find it.
QPoint UpArrowOf(QSpinBox& spin) {
  // The option is filled the way the spin box fills its own, so the style computes the same
  // up-arrow rectangle it paints and the click lands on it under whatever style was applied.
  QStyleOptionSpinBox option;
  option.initFrom(&spin);
  option.rect = spin.rect();
  option.frame = spin.hasFrame();
  option.buttonSymbols = spin.buttonSymbols();
  option.subControls =
      QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
  QRect up = spin.style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, &spin);
  EXPECT_TRUE(up.isValid());
  return up.center();
}

void TurnWheel(QWidget& widget, int notches) {
  QPointF at(widget.width() / 2.0, widget.height() / 2.0);
  // A y angle delta of 120 is one wheel notch, and a positive y turns the wheel away from the
  // user, so TurnWheel(spin, 2) steps the box up twice. The event goes straight to the widget's
  // centre, not to wherever the mouse is.
  QWheelEvent wheel(at, widget.mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(&widget, &wheel);
}

// Every text the user can see in the dialog: labels, group titles, buttons,
// tabs and list items.
QStringList VisibleTexts(QWidget& dialog) {
  QStringList texts;
  // Visibility is judged relative to the dialog, so a widget hidden directly or through any parent
  // inside the dialog is left out.
  auto shown = [&](QWidget* w) { return w->isVisibleTo(&dialog); };
  for (auto* w : dialog.findChildren<QLabel*>())
    if (shown(w)) texts << w->text().trimmed();
  for (auto* w : dialog.findChildren<QGroupBox*>())
    if (shown(w)) texts << w->title().trimmed();
  for (auto* w : dialog.findChildren<QAbstractButton*>())
    if (shown(w)) texts << w->text().trimmed();
  // Every item of a shown combo box counts, not only the selected one.
  for (auto* w : dialog.findChildren<QComboBox*>())
    if (shown(w))
      for (int i = 0; i < w->count(); ++i) texts << w->itemText(i).trimmed();
  // A hidden tab keeps its text in the bar, so each tab's own visibility is checked.
  for (auto* w : dialog.findChildren<QTabBar*>())
    if (shown(w))
      for (int i = 0; i < w->count(); ++i)
        if (w->isTabVisible(i)) texts << w->tabText(i).trimmed();
  for (auto* w : dialog.findChildren<QPlainTextEdit*>())
    if (shown(w)) texts << w->toPlainText().trimmed();
  return texts;
}

class DialogWidgets : public ::testing::Test {
 protected:
  void SetUp() override {
    // The application must exist before any widget is built.
    App();
    std::filesystem::remove_all(std::filesystem::path(Configuration::SettingsPath()).parent_path());
    Preferences& p = Config().prefs;
    p.debugMask = 0;
    p.SaveTo = testing_support::TempHome() + "/Videos/";
    p.SaveOriginalTo = p.SaveTo + "OriginalVideos/";
    p.SaveOriginal = false;
    p.MaxThreads = 4;
    p.OverwriteOutputFile = true;
    p.DownloadVideoQuality = 4;
    p.SuggestPlayerMP4 = p.SuggestPlayerFLV = p.SuggestPlayer3GP = true;
  }
  void TearDown() override { Config().prefs.debugMask = 0; }

  platform::RecordingMessageBoxes boxes;
  platform::ScopedMessageBoxes installBoxes{&boxes};
  platform::RecordingShell shell;
  platform::ScopedShell installShell{&shell};
};

TEST_F(DialogWidgets, SettingsDialogShowsAndStoresThePreferences) {
  SettingsDialog dialog;
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Settings");
  // Laid out: as wide as a folder path wants, as high as its contents.
  EXPECT_EQ(dialog.width(), 481);
  EXPECT_EQ(dialog.height(), dialog.sizeHint().height());
  EXPECT_LT(dialog.height(), 402);
  EXPECT_EQ(dialog.MainPageControl->currentWidget(), dialog.TabSheetDownload);
  EXPECT_EQ(dialog.SpinNumberOfThreads->minimum(), 1);
  EXPECT_EQ(dialog.SpinNumberOfThreads->maximum(), 10);
  EXPECT_EQ(dialog.SpinNumberOfThreads->value(), 4);
  EXPECT_EQ(dialog.EditSaveTo->text().toStdString(), Config().prefs.SaveTo);
  EXPECT_TRUE(dialog.CheckOverwrite->isChecked());
  Screenshot(dialog, "settings-general");

  // stepUp moves 4 to 5, the typed folder gains a separator on OK, and the overwrite click turns
  // true into false, which is stored as "0".
  dialog.SpinNumberOfThreads->stepUp();
  dialog.EditSaveTo->setText(QStringLiteral("/data/out"));
  dialog.CheckOverwrite->click();
  dialog.ButtonOK->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(Config().prefs.MaxThreads, 5);
  EXPECT_EQ(Config().prefs.SaveTo, "/data/out/");
  // Strings are stored in double quotes, while numbers and flags are stored bare.
  EXPECT_EQ(StoredValue("SaveTo"), "\"/data/out/\"");
  EXPECT_EQ(StoredValue("OverwriteOutputFile"), "0");
}

TEST_F(DialogWidgets, SettingsDialogSpeaksOfConversionsAndHidesWhatAConverterCannotUse) {
  SettingsDialog dialog;
  dialog.show();
  const QStringList texts = VisibleTexts(dialog);
  struct Case {
    const char* text;
    bool shown;
  };
  const Case cases[] = {
      {"General", true},
      {"Conversions", true},
      {"Conversions at once", true},
      {"Converted files", true},
      {"Save converted files to folder", true},
      {"Browse…", true},
      {"Overwrite existing files", true},
      {"OK", true},
      {"Cancel", true},
      {"Download engine", false},
      {"Number of concurrent downloads", false},
      {"Downloaded files", false},
      {"Video Quality", false},
      {"High Quality (HQ) if available, NQ if not", false},
      {"Keep a copy of the original (unconverted) file", false},
      {"Save original files to folder", false},
      {"Extras", false},
      {"Add Download button to Internet Explorer", false},
      {"Add Download button to Firefox", false},
      {"You must be logged in as administrator\nto change these options", false},
  };
  // Each listed text must be shown or hidden exactly as the table says, and the failure message
  // lists everything found.
  for (const Case& c : cases)
    EXPECT_EQ(texts.contains(QString::fromUtf8(c.text)), c.shown)
        << c.text << " in " << texts.join(" | ").toStdString();
  // Beyond the table, no visible text may mention downloads or "if available" in any letter case.
  for (const QString& text : texts) {
    EXPECT_FALSE(text.contains(QStringLiteral("download"), Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("if available"), Qt::CaseInsensitive)) << text.toStdString();
  }
  // Tab reaches Cancel right after OK.
  EXPECT_EQ(dialog.ButtonOK->nextInFocusChain(), dialog.ButtonCancel);
}

TEST_F(DialogWidgets, SettingsSpinBoxStepsByArrowKeysAndWheelAndStoresOnOk) {
  SettingsDialog dialog;
  dialog.show();
  dialog.activateWindow();
  QSpinBox& spin = *dialog.SpinNumberOfThreads;
  ASSERT_EQ(spin.value(), 4);

  // The arrow click takes 4 to 5, Up takes it to 6, two wheel notches to 8 and Down to 7, and OK
  // then saves 7.
  QTest::mouseClick(&spin, Qt::LeftButton, Qt::NoModifier, UpArrowOf(spin));
  EXPECT_EQ(spin.value(), 5);
  spin.setFocus();
  QTest::keyClick(&spin, Qt::Key_Up);
  EXPECT_EQ(spin.value(), 6);
  TurnWheel(spin, 2);
  EXPECT_EQ(spin.value(), 8);
  QTest::keyClick(&spin, Qt::Key_Down);
  EXPECT_EQ(spin.value(), 7);

  QTest::mouseClick(dialog.ButtonOK, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(StoredValue("MaxThreads"), "7");

  // At either end of 1..10 a further step changes nothing.
  dialog.show();
  // From 7, twelve up clicks are more than the three steps to 10 and the wheel adds nothing at the
  // top. From 10, twelve Down keys are more than the nine steps to 1.
  for (int i = 0; i < 12; ++i) QTest::mouseClick(&spin, Qt::LeftButton, Qt::NoModifier, UpArrowOf(spin));
  TurnWheel(spin, 3);
  EXPECT_EQ(spin.value(), 10);
  for (int i = 0; i < 12; ++i) QTest::keyClick(&spin, Qt::Key_Down);
  EXPECT_EQ(spin.value(), 1);
  QTest::mouseClick(dialog.ButtonOK, Qt::LeftButton);
  EXPECT_EQ(StoredValue("MaxThreads"), "1");
}

TEST_F(DialogWidgets, SettingsSpinBoxTakesATypedNumberWithinItsRange) {
  struct Case {
    const char* typed;
    const char* stored;
  };
  // The box refuses a key that would leave the range, so "15" stops at "1".
  const Case cases[] = {{"7", "7"}, {"10", "10"}, {"15", "1"}, {"0", "4"}, {"x3", "3"}, {"", "4"}};
  // One dialog is reused for every row, so each row's show must reload the box.
  SettingsDialog dialog;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The value is reset before each show because every OK stores the typed number, and showing
    // loads 4 into the box again.
    Config().prefs.MaxThreads = 4;
    dialog.show();
    dialog.activateWindow();
    QSpinBox& spin = *dialog.SpinNumberOfThreads;
    spin.setFocus();
    // Selecting all and pressing Delete empties the box, so the typed keys are its only text.
    spin.selectAll();
    QTest::keyClick(&spin, Qt::Key_Delete);
    QTest::keyClicks(&spin, QString::fromUtf8(c.typed));
    QTest::mouseClick(dialog.ButtonOK, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // "x3" loses the refused "x" and stores 3. Neither "0" nor an empty box gives a number in
    // 1..10, so the 4 loaded on show is stored.
    EXPECT_EQ(StoredValue("MaxThreads"), c.stored);
  }
}

TEST_F(DialogWidgets, SettingsFolderBoxesPickTheirFolderInAFolderDialog) {
  std::string picked = testing_support::MakeTempDir("picked");
  SettingsDialog dialog;
  dialog.show();
  // This is queued before the click because the folder dialog runs its own loop and the click only
  // returns once that dialog closes.
  WhenModalOpens([&](QWidget& modal) {
    auto* folders = qobject_cast<QFileDialog*>(&modal);
    ASSERT_NE(folders, nullptr);
    EXPECT_EQ(folders->windowTitle(), "Select folder to save videos to");
    folders->setDirectory(QString::fromStdString(picked));
    static_cast<QDialog*>(folders)->accept();  // as the dialog's own Choose button does
  });
  dialog.BrowseSaveTo->click();
  EXPECT_EQ(dialog.EditSaveTo->text().toStdString(), picked);

  WhenModalOpens([](QWidget& modal) { static_cast<QDialog&>(modal).reject(); });
  dialog.BrowseSaveTo->click();
  EXPECT_EQ(dialog.EditSaveTo->text().toStdString(), picked);  // cancelled: unchanged
}

TEST_F(DialogWidgets, SettingsDialogClosedWithoutOkStoresNothing) {
  // Escape and Cancel must both reject. Each gets a fresh dialog, and the fixture values still
  // hold because neither way saves anything.
  const std::function<void(SettingsDialog&)> ways[] = {
      [](SettingsDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); },
      [](SettingsDialog& d) { QTest::mouseClick(d.ButtonCancel, Qt::LeftButton); },
  };
  for (const auto& close : ways) {
    SettingsDialog dialog;
    dialog.show();
    dialog.EditSaveTo->setText(QStringLiteral("/abandoned/"));
    dialog.SpinNumberOfThreads->stepUp();
    close(dialog);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(Config().prefs.SaveTo, testing_support::TempHome() + "/Videos/");
    EXPECT_EQ(Config().prefs.MaxThreads, 4);
    // Showing again reloads from the unchanged preferences, which replaces the abandoned text and
    // step.
    dialog.show();
    EXPECT_EQ(dialog.EditSaveTo->text().toStdString(), Config().prefs.SaveTo);
    EXPECT_EQ(dialog.SpinNumberOfThreads->value(), 4);
    EXPECT_FALSE(std::filesystem::exists(Configuration::SettingsPath()));
  }
}

TEST_F(DialogWidgets, SettingsDialogKeepsAFolderNameThatIsNotUtf8) {
  const std::string latin1 = "/srv/vid\xe9os/";  // a folder named in Latin-1
  Config().prefs.SaveTo = latin1;
  Config().prefs.SaveOriginalTo = latin1 + "kept/";
  SettingsDialog dialog;
  dialog.show();
  // OK without edits must give back the preferences byte for byte, even though the 0xE9 byte is
  // not valid UTF-8.
  dialog.ButtonOK->click();
  EXPECT_EQ(Config().prefs.SaveTo, latin1);
  EXPECT_EQ(Config().prefs.SaveOriginalTo, latin1 + "kept/");
}

TEST_F(DialogWidgets, AboutDialogListsLinksAndTakesTheKeysWhereverTheFocusIs) {
  AboutDialog dialog;
  dialog.show();
  dialog.activateWindow();
  EXPECT_EQ(dialog.windowTitle(), "About");
  EXPECT_EQ(dialog.size(), QSize(485, 284));
  EXPECT_EQ(dialog.sLabelFX1->text(), "Norvale");
  EXPECT_TRUE(dialog.sLabelFX2->text().startsWith("Version "));
  QString list = dialog.HTMListBox1->toPlainText();
  EXPECT_TRUE(list.startsWith("Norvale")) << list.toStdString();
  EXPECT_TRUE(list.contains("FFmpeg"));
  EXPECT_FALSE(list.contains("@@"));
  Screenshot(dialog, "about");

  // Emitting the signal directly acts like a click on that link, and the shell receives the
  // address.
  emit dialog.HTMListBox1->anchorClicked(QUrl(QString::fromUtf8(links::kConverterSource)));
  EXPECT_EQ(shell.opened, std::vector<std::string>{links::kConverterSource});
  EXPECT_FALSE(dialog.HTMListBox1->source().isValid());  // the list stays as it is

  for (QWidget* focus : {static_cast<QWidget*>(dialog.HTMListBox1), static_cast<QWidget*>(dialog.ButtonOK)}) {
    focus->setFocus();
    QTest::keyClicks(focus, "NVLOG");
  }
  // Once on (list), once off (button): each key counted once.
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[1].text, "Debug log turned OFF");

  // Four of the five keys are typed and then Escape closes the dialog. After showing again, a lone
  // G must not complete the sequence, so nothing toggles and no box appears.
  dialog.ButtonOK->setFocus();
  QTest::keyClicks(dialog.ButtonOK, "NVLO");
  QTest::keyClick(dialog.ButtonOK, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
  dialog.show();
  dialog.ButtonOK->setFocus();
  QTest::keyClick(dialog.ButtonOK, Qt::Key_G);
  EXPECT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(Config().prefs.debugMask.load(), 0u);
}

TEST_F(DialogWidgets, SuggestPlayerDialogAsksAndRemembersTheTick) {
  // The locks always grant, because this test is about the widgets.
  struct Locks : SuggestLocking {
    bool LockSuggest(const char*, int) override { return true; }
    bool UnlockSuggest(const char*, int) override { return true; }
  } locks;
  SuggestPlayerDialog dialog;
  // The check runs against the dialog's form, so run() opens this real dialog modally and blocks
  // until the queued checks close it.
  SuggestPlayerCheck check(locks, dialog.form());

  int opened = 0;
  // No default is registered for video/mp4, so the first run shows the first wording. The link
  // click goes to the shell, then the tick and OK store the MP4 flag as off.
  WhenModalOpens([&](QWidget& modal) {
    ++opened;
    ASSERT_EQ(&modal, &dialog);
    EXPECT_EQ(dialog.width(), 398);
    EXPECT_GE(dialog.height(), 205);
    EXPECT_EQ(dialog.LabelCaption->text(), "You need a video player");
    EXPECT_TRUE(dialog.WebLabel->text().contains(QString::fromUtf8(links::kOrvexDownload)));
    EXPECT_TRUE(dialog.WebLabel->text().contains("your .MP4 file"));
    EXPECT_FALSE(dialog.CheckDontDisplay->isChecked());
    Screenshot(dialog, "suggest-player");
    emit dialog.WebLabel->linkActivated(QString::fromUtf8(links::kOrvexDownload));
    dialog.CheckDontDisplay->click();
    dialog.ButtonOK->click();
  });
  check.run(1);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(shell.opened, std::vector<std::string>{links::kOrvexDownload});
  EXPECT_FALSE(Config().prefs.SuggestPlayerMP4);

  // A default for FLV gives the second wording, and closing with reject still stores the kept
  // tick, so the FLV flag turns off as well.
  shell.defaults["video/x-flv"] = "vlc.desktop";
  WhenModalOpens([&](QWidget&) {
    ++opened;
    EXPECT_EQ(dialog.LabelCaption->text(), "Do you want to try a new, free video player?");
    EXPECT_TRUE(dialog.CheckDontDisplay->isChecked());  // kept from the first showing
    Screenshot(dialog, "suggest-player-other");
    dialog.reject();  // the window's close button
  });
  check.run(2);
  EXPECT_EQ(opened, 2);
  EXPECT_FALSE(Config().prefs.SuggestPlayerFLV);
}

}  // namespace
