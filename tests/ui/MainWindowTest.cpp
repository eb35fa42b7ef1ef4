#include "BuildInfo.h"
#include "platform/QtEventLoop.h"
#include "tests/ui/FormTestSupport.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/PlaceholderPicture.h"
#include "ui/qt/QueueListWidget.h"
#include "ui/qt/Style.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <filesystem>

namespace {

// The real window on the offscreen platform, over the real loop and workers.
class MainWindowTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    static int argc = 1;
    static char name[] = "norvale-test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
      app = new QApplication(argc, argv);
      norvale_style::ApplyNorvaleStyle(*app);
    }
    window = std::make_unique<MainWindow>();
    TFormMain::Options options;
    // The stand-in converter copies text files, which no probe reads as media.
    options.probe = std::shared_ptr<platform::MediaProbe>();
    qtForm = std::make_unique<TFormMain>(qtLoop, *window, options);
    Config().prefs.SaveTo = dir + "out/";
    window->attach(*qtForm);
    qtLoop.setReceiver([this](platform::Message& m) { qtForm->Dispatch(m); });
    window->show();
    ProcessUntil([&] { return qtForm->downloadQueue != nullptr; });
  }

  void TearDown() override {
    window.reset();  // the widgets go first: the drop-downs still refer to the form's lists
    qtForm.reset();
    FormTest::TearDown();
  }

  void ProcessUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
      ASSERT_LT(timer.elapsed(), 30000) << "timed out";
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
  }

  static QApplication* app;
  platform::QtEventLoop qtLoop;
  std::unique_ptr<MainWindow> window;
  std::unique_ptr<TFormMain> qtForm;
};

QApplication* MainWindowTest::app = nullptr;

TEST_F(MainWindowTest, BuildsWithItsControlsAndShowsJobs) {
  EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(window->size(), QSize(604, 432));
  EXPECT_EQ(window->minimumSize(), QSize(604, 300));
  EXPECT_EQ(window->windowTitle(), "Norvale");
  for (const char* caption : {"Add file(s)", "Delete from list", "About", "Help", "Show videos", "Settings"}) {
    QPushButton* b = window->button(caption);
    ASSERT_NE(b, nullptr) << caption;
    EXPECT_TRUE(b->isVisible()) << caption;
  }
  EXPECT_FALSE(window->button("Delete from list")->isEnabled());
  QStringList labels;
  for (QLabel* l : window->findChildren<QLabel*>()) labels << l->text();
  for (const char* text : {"Save to folder", "Advanced options", "Manufacturer", "Device", "File format", "Video codec",
                           "Audio codec", "Kbps", "Resolution", "Aspect ratio"})
    EXPECT_TRUE(labels.contains(text)) << text;
  auto combos = window->findChildren<QComboBox*>();
  ASSERT_EQ(combos.size(), 8);
  QStringList shown;
  for (QComboBox* c : combos) shown << c->currentText();
  shown.sort();
  EXPECT_EQ(shown, QStringList({"1", "16:9", "1x1", "A", "Fake", "Test", "V", "mp4"}));

  QueueListWidget* list = window->listviewQueue();
  QTreeWidgetItem* header = list->headerItem();
  EXPECT_EQ(header->text(0), "Video");
  EXPECT_EQ(header->text(1), "Size");
  EXPECT_EQ(header->text(2), "Progress");
  EXPECT_EQ(header->text(3), "Status");
  EXPECT_EQ(list->columnWidth(1), 70);
  EXPECT_EQ(list->columnWidth(2), 60);
  EXPECT_GE(list->columnWidth(3), 140);
  EXPECT_TRUE(window->imageListview()->isVisible());
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(QDir(QString::fromStdString(dir + "out/")).absolutePath() + "/",
            QString::fromStdString(window->saveToText()));

  // Jobs in different states, shown in the list.
  window->setPlaceholderVisible(false);
  std::string done = Source("holiday.avi", std::string(3 * 1048576, 'x'));
  std::string failed = Source("broken-fail.mkv");
  std::string running = Source("concert-gate.mov", std::string(700 * 1024, 'x'));
  for (const std::string& f : {done, failed, running}) qtForm->AddFileToQueue(f);
  qtForm->AddFileToQueue(Source("interview.mp4", std::string(150 * 1024, 'x')));
  ASSERT_EQ(list->rowCount(), 4);
  ProcessUntil([&] {
    return list->subText(0, 2) == "Done" && list->subText(1, 2).rfind("Error", 0) == 0 && list->subText(2, 1) == "50%";
  });
  EXPECT_EQ(list->subText(0, 0), "3 MB");
  EXPECT_EQ(list->subText(0, 1), "100%");
  EXPECT_EQ(list->subText(1, 2), "Error: Not a video file, or the file is damaged");
  EXPECT_EQ(list->subText(1, 1), "");
  EXPECT_EQ(list->subText(2, 2), "Converting");

  list->setCurrentItem(list->topLevelItem(0));
  EXPECT_TRUE(window->button("Delete from list")->isEnabled());
  list->clearSelection();

  // A stopped row, and the failed row's details on a double-click.
  qtForm->AddFileToQueue(Source("speech-slow.mts", std::string(90 * 1024, 'x')));
  list->setCurrentItem(list->topLevelItem(4));
  qtForm->StopClick();
  ProcessUntil([&] { return list->subText(4, 2) == "Stopped"; });
  QString detailsText;
  // Looks until the dialog is there: the clicks below run the event loop
  // before the double-click opens it.
  QTimer closer;
  closer.setInterval(10);
  QObject::connect(&closer, &QTimer::timeout, [&detailsText] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QDialog*>(w);
      if (!dialog || dialog->objectName() != "details" || !dialog->isVisible()) continue;
      for (QPlainTextEdit* text : dialog->findChildren<QPlainTextEdit*>()) detailsText = text->toPlainText();
      dialog->reject();
    }
  });
  closer.start();
  QRect failedRow = list->visualItemRect(list->topLevelItem(1));
  // A double-click as a window system delivers it: a click, then the
  // second press as a double-click.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, failedRow.center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, failedRow.center());
  closer.stop();
  EXPECT_TRUE(detailsText.contains("Invalid data found when processing input")) << detailsText.toStdString();
  list->clearSelection();

  // The status line under the list and the title's percentage.
  ASSERT_TRUE(window->statusLine()->isVisible());
  QString statusLine = window->statusLine()->text();
  for (const char* part : {" done", "1 converting", "1 failed", "1 stopped"})
    EXPECT_TRUE(statusLine.contains(part)) << statusLine.toStdString();
  EXPECT_TRUE(window->windowTitle().endsWith("% \u2013 Norvale")) << window->windowTitle().toStdString();

  std::filesystem::create_directories(NORVALE_SCREENSHOT_DIR);
  window->setSaveToText("/home/you/Videos/");  // what a user would see there
  EXPECT_TRUE(window->grab().save(NORVALE_SCREENSHOT_DIR "/main-window.png"));

  // Advanced options fold the panel and the window.
  qtForm->LabelAdvancedClick();
  EXPECT_FALSE(window->panelAdvanced()->isVisible());
  EXPECT_EQ(window->height(), 321);
  EXPECT_TRUE(window->grab().save(NORVALE_SCREENSHOT_DIR "/main-window-folded.png"));
  qtForm->LabelAdvancedClick();
  EXPECT_TRUE(window->panelAdvanced()->isVisible());
  EXPECT_EQ(window->height(), 432);

  testing_support::WriteFile(running + ".go", "");
  ProcessUntil([&] { return list->subText(3, 2) == "Done"; });
}

// The controls reach the logic: real clicks on the real widgets.
TEST_F(MainWindowTest, ClicksReachTheirCommands) {
  platform::RecordingShell shell;
  platform::ScopedShell useShell(&shell);
  std::string clip = Source("picked.avi");
  int dialogs = 0;
  window->fileChooser = [&]() -> std::optional<std::vector<std::string>> {
    ++dialogs;
    return std::vector<std::string>{clip};
  };

  // The placeholder's button: outside it nothing happens, on it the file dialog opens.
  PlaceholderPicture* picture = window->imageListview();
  QTest::mouseMove(picture, QPoint(20, 20));
  QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(dialogs, 0);
  QTest::mouseMove(picture, QPoint(300, 120));
  EXPECT_EQ(picture->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(300, 120));
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(window->listviewQueue()->rowCount(), 1);
  EXPECT_FALSE(picture->isVisible());

  QTest::mouseClick(window->button("Add file(s)"), Qt::LeftButton);
  EXPECT_EQ(dialogs, 2);
  EXPECT_EQ(window->listviewQueue()->rowCount(), 2);

  QTest::mouseClick(window->labelAdvanced(), Qt::LeftButton);
  EXPECT_EQ(window->height(), 321);
  EXPECT_TRUE(window->button("Settings")->isVisible());  // still reachable when folded
  QTest::mouseClick(window->labelAdvanced(), Qt::LeftButton);
  EXPECT_EQ(window->height(), 432);

  QTest::mouseClick(window->button("Help"), Qt::LeftButton);
  QTest::mouseClick(window->button("Show videos"), Qt::LeftButton);
  for (QLabel* l : window->findChildren<QLabel*>())
    if (l->toolTip() == "Click to visit our Facebook page") QTest::mouseClick(l, Qt::LeftButton);
  ASSERT_EQ(shell.opened.size(), 3u);
  EXPECT_TRUE(shell.opened[0].ends_with("/help.html")) << shell.opened[0];
  EXPECT_TRUE(std::filesystem::exists(shell.opened[0]));
  EXPECT_EQ(shell.opened[1], dir + "out/");
  EXPECT_TRUE(std::filesystem::is_directory(dir + "out/"));
  EXPECT_EQ(shell.opened[2].rfind("https://", 0), 0u);
  ProcessUntil([&] { return window->listviewQueue()->subText(1, 2) == "Done"; });
}

// The folder box hands back the very folder it was given, also one longer
// than a line edit's usual limit or one whose name is not UTF-8.
TEST_F(MainWindowTest, SaveFolderSurvivesTheBox) {
  for (const std::string& folder : {"/media/" + std::string(300, 'x') + "/", std::string("/media/caf\xE9/")}) {
    Config().prefs.SaveTo = folder;
    qtForm->ButtonSettingsClick();  // no dialog attached: as if it was cancelled
    EXPECT_EQ(window->saveToText(), folder);
    EXPECT_EQ(Config().prefs.SaveTo, folder);
  }
}

// Files given at start-up and files a second start hands over show as rows
// in place of the picture.
TEST_F(MainWindowTest, StartupAndHandedOverFilesShowAsRows) {
  window.reset();
  qtForm.reset();
  window = std::make_unique<MainWindow>();
  TFormMain::Options options;
  options.probe = std::shared_ptr<platform::MediaProbe>();
  options.args = {Source("from-the-command-line.avi")};
  qtForm = std::make_unique<TFormMain>(qtLoop, *window, options);
  Config().prefs.SaveTo = dir + "out/";
  window->attach(*qtForm);
  window->show();
  QueueListWidget* list = window->listviewQueue();
  ProcessUntil([&] { return list->rowCount() == 1; });
  EXPECT_TRUE(list->isVisible());
  EXPECT_FALSE(window->imageListview()->isVisible());

  window->setPlaceholderVisible(true);
  qtForm->OneInstance1InstanceStarted({Source("handed-over.avi")});
  ProcessUntil([&] { return list->rowCount() == 2; });
  EXPECT_TRUE(list->isVisible());
  EXPECT_FALSE(window->imageListview()->isVisible());
  ProcessUntil([&] { return list->subText(0, 2) == "Done" && list->subText(1, 2) == "Done"; });
}

// The next question box that opens is answered with button, and its text
// kept in asked.
void AnswerNextQuestion(const QString& button, QString* asked) {
  QTimer::singleShot(0, [button, asked] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box || !box->isVisible()) continue;
      *asked = box->text();
      for (QAbstractButton* b : box->buttons())
        if (b->text() == button) b->click();
    }
  });
}

// Closing with a file converting asks first; the Delete key removes a
// finished row.
TEST_F(MainWindowTest, ClosingWhileConvertingAsksFirst) {
  QueueListWidget* list = window->listviewQueue();
  qtForm->AddFileToQueue(Source("first.avi"));
  ProcessUntil([&] { return list->subText(0, 2) == "Done"; });
  list->setCurrentItem(list->topLevelItem(0));
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(list->rowCount(), 0);

  qtForm->AddFileToQueue(Source("long-slow.avi"));
  ProcessUntil([&] { return list->subText(0, 2) == "Converting"; });
  QToolButton* exitButton = nullptr;
  for (QToolButton* b : window->findChildren<QToolButton*>())
    if (b->toolTip() == "Exit Norvale") exitButton = b;
  ASSERT_NE(exitButton, nullptr);
  QString asked;
  AnswerNextQuestion("Keep converting", &asked);
  QTest::mouseClick(exitButton, Qt::LeftButton);
  EXPECT_EQ(asked, "1 file is still converting. Stop it and quit?");
  EXPECT_TRUE(window->isVisible());

  asked.clear();
  AnswerNextQuestion("Stop and quit", &asked);
  QTest::mouseClick(exitButton, Qt::LeftButton);
  EXPECT_EQ(asked, "1 file is still converting. Stop it and quit?");
  EXPECT_FALSE(window->isVisible());
  ProcessUntil([&] { return list->subText(0, 2) == "Stopped"; });
  EXPECT_EQ(list->subText(0, 1), "");
}

// A folder dropped on the window queues its videos in name order and
// skips other files; a converted one opens on a double-click.
TEST_F(MainWindowTest, ADroppedFolderQueuesItsVideos) {
  std::string folder = dir + "dropped/";
  for (const char* name : {"b.mp4", "a.avi", "letter.pdf"}) testing_support::WriteFile(folder + name, "video");
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder))});
  QPoint middle = window->listviewQueue()->geometry().center();
  QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(middle), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &drop);
  QueueListWidget* list = window->listviewQueue();
  ASSERT_EQ(list->rowCount(), 2);
  EXPECT_EQ(list->caption(0), "a.avi");
  EXPECT_EQ(list->caption(1), "b.mp4");
  EXPECT_TRUE(list->isVisible());
  ProcessUntil([&] { return list->subText(0, 2) == "Done" && list->subText(1, 2) == "Done"; });

  // A double-click on a converted file opens it.
  platform::RecordingShell shell;
  platform::ScopedShell useShell(&shell);
  QRect first = list->visualItemRect(list->topLevelItem(0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first.center());
  EXPECT_EQ(shell.opened, std::vector<std::string>{dir + "out/a.mp4"});
}

// The picture in the README: the shipped devices and rows in the states a
// user sees.
TEST_F(MainWindowTest, ReadmeScreenshot) {
  window.reset();
  qtForm.reset();
  std::filesystem::copy_file(NORVALE_SOURCE_DIR "/profiles.txt", dir + "profiles.txt",
                             std::filesystem::copy_options::overwrite_existing);
  window = std::make_unique<MainWindow>();
  qtForm = std::make_unique<TFormMain>(qtLoop, *window, TFormMain::Options{});
  window->attach(*qtForm);
  window->show();
  ProcessUntil([&] { return qtForm->downloadQueue != nullptr; });
  ASSERT_EQ(qtForm->choices.ComboManufacturer.currentText(), "Apple");
  window->setPlaceholderVisible(false);
  QueueListView& list = window->queueList();
  struct Row {
    const char *name, *size, *progress, *status;
  } rows[] = {{"Summer holiday 2026.mov", "812.4 MB", "100%", "Done"},
              {"Birthday party.avi", "233.9 MB", "64%", "Converting"},
              {"Concert (front row).mkv", "150.7 MB", "17%", "Converting"},
              {"old-camcorder-tape.mpg", "96.2 MB", "", "Error: Not a video file, or the file is damaged"},
              {"Wedding speech.mts", "310.2 MB", "", "Stopped"},
              {"Interview.mp4", "48.5 MB", "", "Queued"}};
  for (const Row& r : rows) list.appendRow(r.name, {r.size, r.progress, r.status}, nullptr);
  window->setStatusLine(
      "1 of 6 done \u00b7 2 converting \u00b7 1 waiting \u00b7 1 failed \u00b7 1 stopped \u00b7 about 6 min left");
  window->setSaveToText("/home/you/Videos/");
  std::filesystem::create_directories(NORVALE_SCREENSHOT_DIR);
  EXPECT_TRUE(window->grab().save(NORVALE_SCREENSHOT_DIR "/readme.png"));
}

TEST_F(MainWindowTest, EmptyWindowScreenshot) {
  std::filesystem::create_directories(NORVALE_SCREENSHOT_DIR);
  EXPECT_TRUE(window->grab().save(NORVALE_SCREENSHOT_DIR "/main-window-empty.png"));
}

}  // namespace
