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
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>

namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "dialogs_qt_tests";
  static char* argv[] = {name, nullptr};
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
  QString path = QStringLiteral(NORVALE_SCREENSHOT_DIR "/%1.png").arg(QLatin1String(name));
  EXPECT_TRUE(widget.grab().save(path)) << path.toStdString();
}

// Runs check() once the modal dialog that is about to open is up.
void WhenModalOpens(std::function<void(QWidget&)> check) {
  QTimer::singleShot(0, [check] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    check(*modal);
  });
}

class DialogWidgets : public ::testing::Test {
 protected:
  void SetUp() override {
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
  EXPECT_EQ(dialog.size(), QSize(481, 402));
  EXPECT_EQ(dialog.MainPageControl->currentWidget(), dialog.TabSheetDownload);
  EXPECT_EQ(dialog.SpinNumberOfThreads->minimum(), 1);
  EXPECT_EQ(dialog.SpinNumberOfThreads->maximum(), 10);
  EXPECT_EQ(dialog.SpinNumberOfThreads->value(), 4);
  EXPECT_EQ(dialog.ComboDownloadVideoQuality->count(), 5);
  EXPECT_EQ(dialog.ComboDownloadVideoQuality->currentText(), "High Definition (1080p HD) if available, 720p HD if not");
  EXPECT_EQ(dialog.EditSaveTo->text().toStdString(), Config().prefs.SaveTo);
  EXPECT_FALSE(dialog.EditSaveOriginalTo->isEnabled());
  EXPECT_EQ(dialog.MemoAdminNeeded->isVisibleTo(dialog.TabIntegration), !IsAdmin());
  Screenshot(dialog, "settings-general");

  dialog.CheckSaveOriginal->click();
  EXPECT_TRUE(dialog.EditSaveOriginalTo->isEnabled());
  dialog.SpinNumberOfThreads->stepUp();
  dialog.EditSaveTo->setText(QStringLiteral("/data/out"));
  dialog.MainPageControl->setCurrentWidget(dialog.TabIntegration);
  dialog.MemoAdminNeeded->show();  // as a user without administration rights sees it
  Screenshot(dialog, "settings-extras");

  dialog.ButtonOK->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(Config().prefs.MaxThreads, 5);
  EXPECT_TRUE(Config().prefs.SaveOriginal);
  EXPECT_EQ(Config().prefs.SaveTo, "/data/out/");
  EXPECT_TRUE(std::filesystem::exists(Configuration::SettingsPath()));
}

TEST_F(DialogWidgets, SettingsFolderBoxesPickTheirFolderInAFolderDialog) {
  std::string picked = testing_support::MakeTempDir("picked");
  SettingsDialog dialog;
  dialog.show();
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
  SettingsDialog dialog;
  dialog.show();
  dialog.EditSaveTo->setText(QStringLiteral("/abandoned/"));
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(Config().prefs.SaveTo, testing_support::TempHome() + "/Videos/");
  dialog.show();
  EXPECT_EQ(dialog.EditSaveTo->text().toStdString(), Config().prefs.SaveTo);
  EXPECT_FALSE(std::filesystem::exists(Configuration::SettingsPath()));
}

TEST_F(DialogWidgets, SettingsDialogKeepsAFolderNameThatIsNotUtf8) {
  const std::string latin1 = "/srv/vid\xe9os/";  // a folder named in Latin-1
  Config().prefs.SaveTo = latin1;
  Config().prefs.SaveOriginalTo = latin1 + "kept/";
  SettingsDialog dialog;
  dialog.show();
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
  struct Locks : SuggestLocking {
    bool LockSuggest(const char*, int) override { return true; }
    bool UnlockSuggest(const char*, int) override { return true; }
  } locks;
  SuggestPlayerDialog dialog;
  SuggestPlayerCheck check(locks, dialog.form());

  int opened = 0;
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
