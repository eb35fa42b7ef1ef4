#include "BuildInfo.h"
#include "core/Configuration.h"
#include "platform/FfprobeMediaProbe.h"
#include "platform/Process.h"
#include "platform/QtEventLoop.h"
#include "platform/SpecialFolders.h"
#include "tests/ui/FormTestSupport.h"
#include "tests/ui/WindowTestSupport.h"
#include "ui/SavedQueue.h"
#include "ui/qt/HelpWindow.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/PlaceholderPicture.h"
#include "ui/qt/PlatformChoice.h"
#include "ui/qt/QueueListWidget.h"
#include "ui/qt/Style.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <filesystem>
#include <optional>

namespace {

// The real window on the offscreen platform, over the real loop and workers.
class MainWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ForgetWindowPlace();
    MakeApplication();
    OpenWindow();
  }

  // Each test opens the window as on a first run.
  static void ForgetWindowPlace() {
    std::filesystem::remove(Configuration::SettingsPath());
    Preferences& p = Config().prefs;
    p.WindowX = p.WindowY = p.WindowWidth = p.WindowHeight = 0;
    p.AdvancedOptionsShown = true;
    p.AddFilesFolder.clear();
    p.MaxThreads = DefaultMaxThreads();
  }

  // Shortcuts go to the active window.
  void Activate() {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
};

TEST_F(MainWindowTest, BuildsWithItsControlsAndShowsJobs) {
  EXPECT_FALSE(window->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(window->size(), QSize(604, 432));
  EXPECT_LT(window->minimumWidth(), 604);
  EXPECT_LT(window->minimumHeight(), 432);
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
                           "Audio codec", "Kbps", "Resolution", "Aspect ratio", "Size limit"})
    EXPECT_TRUE(labels.contains(text)) << text;
  auto combos = window->findChildren<QComboBox*>();
  ASSERT_EQ(combos.size(), 9);
  QStringList shown;
  for (QComboBox* c : combos) shown << c->currentText();
  shown.sort();
  EXPECT_EQ(shown, QStringList({"1", "16:9", "1x1", "A", "Fake", "No limit", "Test", "V", "mp4"}));

  QueueListWidget* list = window->listviewQueue();
  auto header = [list](int column) { return list->model()->headerData(column, Qt::Horizontal).toString(); };
  EXPECT_EQ(header(0), "Video");
  EXPECT_EQ(header(1), "Size");
  EXPECT_EQ(header(2), "Progress");
  EXPECT_EQ(header(3), "Status");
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
  // All but the gated job end; the gated one stays converting.
  ProcessUntil([&] { return Ended(0) && Ended(1) && Ended(3) && list->subText(2, 1) == "50%"; });
  EXPECT_EQ(list->subText(0, 2), "Done");
  EXPECT_EQ(list->subText(3, 2), "Done");
  EXPECT_EQ(list->subText(0, 0), "3 MB");
  EXPECT_EQ(list->subText(0, 1), "100%");
  EXPECT_EQ(list->subText(1, 2), "Error: Not a video file, or the file is damaged");
  EXPECT_EQ(list->subText(1, 1), "");
  EXPECT_EQ(list->subText(2, 2), "Converting");

  list->setCurrentIndex(list->model()->index(0, 0));
  EXPECT_TRUE(window->button("Delete from list")->isEnabled());
  list->clearSelection();

  // A stopped row, and the failed row's details on a double-click.
  qtForm->AddFileToQueue(Source("speech-slow.mts", std::string(90 * 1024, 'x')));
  list->setCurrentIndex(list->model()->index(4, 0));
  qtForm->StopClick();
  ProcessUntil([&] { return Ended(4); });
  EXPECT_EQ(list->subText(4, 2), "Stopped");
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
  QRect failedRow = list->visualRect(list->model()->index(1, 0));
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
  for (const char* part : {"2 of 5 done", "1 converting", "1 failed", "1 stopped"})
    EXPECT_TRUE(statusLine.contains(part)) << statusLine.toStdString();
  EXPECT_TRUE(window->windowTitle().endsWith("% \u2013 Norvale")) << window->windowTitle().toStdString();

  std::filesystem::create_directories(NORVALE_SCREENSHOT_DIR);
  window->setSaveToText("/home/you/Videos/");  // what a user would see there
  EXPECT_TRUE(window->grab().save(NORVALE_SCREENSHOT_DIR "/main-window.png"));

  // Advanced options fold the panel and the window; the list keeps its size.
  QSize listSize = list->size();
  qtForm->LabelAdvancedClick();
  QApplication::processEvents();
  EXPECT_FALSE(window->panelAdvanced()->isVisible());
  EXPECT_LT(window->height(), 432 - 80);
  EXPECT_EQ(list->size(), listSize);
  EXPECT_TRUE(window->grab().save(NORVALE_SCREENSHOT_DIR "/main-window-folded.png"));
  qtForm->LabelAdvancedClick();
  EXPECT_TRUE(window->panelAdvanced()->isVisible());
  EXPECT_EQ(window->height(), 432);

  testing_support::WriteFile(running + ".go", "");
  ProcessUntil([&] { return Ended(2); });
  EXPECT_EQ(list->subText(2, 2), "Done");
}

// The controls reach the logic: real clicks on the real widgets.
TEST_F(MainWindowTest, ClicksReachTheirCommands) {
  platform::RecordingShell shell;
  platform::ScopedShell useShell(&shell);
  std::vector<std::string> clips = {Source("picked.avi"), Source("picked-next.avi")};
  int dialogs = 0;
  window->fileChooser = [&]() -> std::optional<std::vector<std::string>> {
    return std::vector<std::string>{clips[dialogs++ % 2]};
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
  EXPECT_LT(window->height(), 432 - 80);
  EXPECT_TRUE(window->button("Settings")->isVisible());  // still reachable when folded
  QTest::mouseClick(window->labelAdvanced(), Qt::LeftButton);
  EXPECT_EQ(window->height(), 432);

  QTest::mouseClick(window->button("Help"), Qt::LeftButton);
  ASSERT_NE(window->helpWindow(), nullptr);  // Norvale's own window, no browser needed
  EXPECT_TRUE(window->helpWindow()->isVisible());
  window->helpWindow()->close();
  QTest::mouseClick(window->button("Show videos"), Qt::LeftButton);
  for (QLabel* l : window->findChildren<QLabel*>())
    if (l->toolTip() == "Click to visit our Facebook page") QTest::mouseClick(l, Qt::LeftButton);
  ASSERT_EQ(shell.opened.size(), 2u);
  EXPECT_EQ(shell.opened[0], dir + "out/");
  EXPECT_TRUE(std::filesystem::is_directory(dir + "out/"));
  EXPECT_EQ(shell.opened[1].rfind("https://", 0), 0u);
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

// Runs act on the next question box, once it shows.
void WhenQuestionShows(std::function<void(QMessageBox*)> act) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box || !box->isVisible()) continue;
      timer->stop();
      timer->deleteLater();
      act(box);
      return;
    }
  });
  timer->start(10);
}

// After a crash the next start asks about the saved files by name. A kill
// or a logout while the question is open closes the window from code (as
// StopSignals does) and keeps the saved queue; at the next start Enter
// answers Yes and the files are queued again.
TEST_F(MainWindowTest, TheSavedQueueQuestionKeepsTheFiles) {
  CloseWindow();
  std::filesystem::remove_all(std::filesystem::path(SavedQueuePath()).parent_path());
  ASSERT_EQ(WriteSavedQueue(SavedQueuePath(), {Source("one-slow.avi"), Source("two-slow.avi")}).message(), "");
  const std::string before = testing_support::ReadFile(SavedQueuePath());
  auto open = [&] {
    window = std::make_unique<MainWindow>();
    TFormMain::Options options;
    options.probe = std::shared_ptr<platform::MediaProbe>();
    options.keepQueue = true;
    qtForm = std::make_unique<TFormMain>(qtLoop, *window, options);
    Config().prefs.SaveTo = dir + "out/";
    window->attach(*qtForm);
    qtLoop.setReceiver([this](platform::Message& m) { qtForm->Dispatch(m); });
    window->show();
  };

  QString asked;
  QString byDefault;
  QPointer<QMessageBox> question;
  WhenQuestionShows([&](QMessageBox* box) {
    question = box;
    asked = box->text();
    byDefault = box->defaultButton() ? box->defaultButton()->text() : QString();
    window->close();
  });
  open();
  ProcessUntil([&] { return !asked.isEmpty() && !question; });
  EXPECT_EQ(asked, "Continue converting 2 files?\n\none-slow.avi\ntwo-slow.avi");
  EXPECT_EQ(byDefault, "Yes");
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(testing_support::ReadFile(SavedQueuePath()), before);
  CloseWindow();

  WhenQuestionShows([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
  open();
  QueueListWidget* list = window->listviewQueue();
  ProcessUntil([&] { return list->rowCount() == 2; });
  EXPECT_EQ(list->caption(0), "one-slow.avi");
  qtForm->StopAllJobs();
  ProcessUntil([&] { return qtForm->UnfinishedCount() == 0; });
}

// Closing with a file converting asks first, from the keyboard too, and
// counts the converting and the waiting files apart; the Delete key removes
// a finished row.
TEST_F(MainWindowTest, ClosingWhileConvertingAsksFirst) {
  QueueListWidget* list = window->listviewQueue();
  qtForm->AddFileToQueue(Source("first.avi"));
  ProcessUntil([&] { return Ended(0); });
  EXPECT_EQ(list->subText(0, 2), "Done");
  list->setCurrentIndex(list->model()->index(0, 0));
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(list->rowCount(), 0);

  Config().prefs.MaxThreads = 1;  // as the settings dialog would store it: the next file waits
  qtForm->AddFileToQueue(Source("long-slow.avi"));
  qtForm->AddFileToQueue(Source("next.avi"));
  ProcessUntil([&] { return list->subText(0, 2) == "Converting"; });
  // Ctrl+Q quits the way the window manager's close does: asking first.
  Activate();
  QString asked;
  AnswerNextQuestion("Keep converting", &asked);
  QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(asked, "1 file is converting and 1 is waiting. Stop them and quit?");
  EXPECT_TRUE(window->isVisible());

  list->setCurrentIndex(list->model()->index(1, 0));
  qtForm->StopClick();  // the waiting one
  asked.clear();
  Activate();  // as the window manager gives it back when the question closes
  AnswerNextQuestion("Stop and quit", &asked);
  QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(asked, "1 file is still converting. Stop it and quit?");
  EXPECT_FALSE(window->isVisible());
  ProcessUntil([&] { return list->subText(0, 2) == "Stopped"; });
  EXPECT_EQ(list->subText(0, 1), "");
}

// The list keeps the converting row in sight as jobs move on, until the user
// scrolls elsewhere in a long queue; it follows again once the user is back.
// Clearing takes runs of rows away at once.
TEST_F(MainWindowTest, TheListFollowsTheConvertingRowUntilScrolledAway) {
  QueueListWidget* list = window->listviewQueue();
  for (int i = 0; i < 300; ++i) list->appendRow("clip" + std::to_string(i) + ".avi", {"1 MB", "", "Queued"}, 1000 + i);
  QApplication::processEvents();
  QScrollBar* bar = list->verticalScrollBar();
  list->followRow(150);
  int following = bar->value();
  EXPECT_GT(following, 0);

  bar->setValue(0);  // the user looks at the top
  list->followRow(151);
  EXPECT_EQ(bar->value(), 0);

  bar->setValue(following);  // back where the converting rows are
  list->followRow(290);
  EXPECT_GT(bar->value(), following);

  // A run of rows removed at once: the view, the selection and the job
  // index move with it.
  list->setCurrentIndex(list->model()->index(250, 0));
  list->deleteRows(100, 100);
  EXPECT_EQ(list->model()->rowCount(), 200);
  EXPECT_EQ(list->selectedRow(), 150);
  EXPECT_EQ(list->rowOfJob(1250), 150);
  EXPECT_EQ(list->rowOfJob(1150), -1);
  EXPECT_EQ(list->model()->data(list->model()->index(150, 0)).toString(), "clip250.avi");
  list->deleteRows(0, 200);
  EXPECT_EQ(list->model()->rowCount(), 0);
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
  ProcessUntil([&] { return Ended(0) && Ended(1); });
  EXPECT_EQ(list->subText(0, 2), "Done");
  EXPECT_EQ(list->subText(1, 2), "Done");

  // A double-click on a converted file opens it.
  platform::RecordingShell shell;
  platform::ScopedShell useShell(&shell);
  QRect first = list->visualRect(list->model()->index(0, 0));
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
  // Read from the working folder only when its group may not write it; a
  // checkout made under umask 002 would pass that mode on.
  std::filesystem::permissions(dir + "profiles.txt",
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                   std::filesystem::perms::group_read | std::filesystem::perms::others_read);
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
  for (const Row& r : rows) list.appendRow(r.name, {r.size, r.progress, r.status}, 0);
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

// The window is an ordinary one: it can be made larger, and the list takes
// the room while the panels keep their size and order.
TEST_F(MainWindowTest, ResizesAndTheListGrows) {
  window->setPlaceholderVisible(false);
  QueueListWidget* list = window->listviewQueue();
  QApplication::processEvents();
  QSize listBefore = list->size();
  QPushButton* settings = window->button("Settings");
  int settingsBelowList = settings->mapTo(window.get(), QPoint()).y() - list->mapTo(window.get(), QPoint()).y();
  std::filesystem::create_directories(NORVALE_SCREENSHOT_DIR);
  window->setSaveToText("/home/you/Videos/");
  EXPECT_TRUE(window->grab().save(NORVALE_SCREENSHOT_DIR "/main-window-1x.png"));

  window->resize(1100, 760);
  QApplication::processEvents();
  EXPECT_EQ(window->size(), QSize(1100, 760));
  EXPECT_EQ(list->width(), listBefore.width() + (1100 - 604));
  EXPECT_EQ(list->height(), listBefore.height() + (760 - 432));
  EXPECT_EQ(window->button("Add file(s)")->width(), 99);
  EXPECT_EQ(settings->mapTo(window.get(), QPoint()).y() - list->mapTo(window.get(), QPoint()).y(),
            settingsBelowList + (760 - 432));
  // The panels stay under the list, in their order.
  auto top = [&](QWidget* w) { return w->mapTo(window.get(), QPoint()).y(); };
  EXPECT_LT(top(list), top(window->editSaveTo()));
  EXPECT_LT(top(window->editSaveTo()), top(settings));
  EXPECT_LT(top(settings), top(window->labelAdvanced()));
  EXPECT_LT(top(window->labelAdvanced()), top(window->panelAdvanced()));
  EXPECT_GE(top(window->panelAdvanced()) + window->panelAdvanced()->height(), 760 - 20);
  QueueListView& rows = window->queueList();
  rows.appendRow("Summer holiday 2026.mov", {"812.4 MB", "64%", "Converting"}, 0);
  rows.appendRow("Interview.mp4", {"48.5 MB", "", "Queued"}, 0);
  EXPECT_TRUE(window->grab().save(NORVALE_SCREENSHOT_DIR "/main-window-large.png"));

  // Smaller than its minimum it does not go; the minimum keeps every control whole.
  window->resize(200, 150);
  QApplication::processEvents();
  EXPECT_EQ(window->size(), window->minimumSize());
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisible() || w->isWindow()) continue;
    QRect inWindow(w->mapTo(window.get(), QPoint()), w->size());
    EXPECT_TRUE(window->rect().contains(inWindow))
        << w->metaObject()->className() << " " << w->accessibleName().toStdString();
  }
}

// Size, place and the fold come back on the next start, through the
// settings file.
TEST_F(MainWindowTest, RemembersItsSizePlaceAndFold) {
  QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  window->resize(700, 500);
  window->move(area.topLeft() + QPoint(30, 40));
  QApplication::processEvents();
  qtForm->LabelAdvancedClick();
  QApplication::processEvents();
  QSize folded = window->size();
  QPoint at = window->geometry().topLeft();
  window->close();
  std::string text = testing_support::ReadFile(Configuration::SettingsPath());
  EXPECT_NE(text.find("\nWindowWidth=700\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nWindowHeight=" + std::to_string(folded.height()) + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nAdvancedOptionsShown=0\n"), std::string::npos) << text;

  Preferences& p = Config().prefs;
  p.WindowWidth = p.WindowHeight = 0;  // only the file knows now
  p.AdvancedOptionsShown = true;
  OpenWindow();  // the next start, over the same settings
  EXPECT_EQ(window->size(), folded);
  EXPECT_EQ(window->geometry().topLeft(), at);
  EXPECT_FALSE(window->panelAdvanced()->isVisible());
  qtForm->LabelAdvancedClick();
  QApplication::processEvents();
  EXPECT_TRUE(window->panelAdvanced()->isVisible());
  EXPECT_EQ(window->size(), QSize(700, 500));
}

// A place remembered from a bigger or another screen is brought inside the
// free area of this one.
TEST_F(MainWindowTest, PlaceIsKeptInsideTheScreen) {
  const QRect area(0, 0, 1366, 738);  // a panel at the bottom takes 30 pixels
  struct Case {
    const char* what;
    QSize size;
    std::optional<QPoint> remembered;
    QRect expected;
  } cases[] = {
      {"first run: centred", {604, 432}, std::nullopt, {380, 152, 604, 432}},
      {"remembered and inside", {800, 600}, QPoint(100, 50), {100, 50, 800, 600}},
      {"off the right and bottom edges", {800, 600}, QPoint(1200, 700), {566, 138, 800, 600}},
      {"on a screen no longer there", {800, 600}, QPoint(-1500, -300), {0, 0, 800, 600}},
      {"bigger than the screen", {1600, 1000}, QPoint(10, 10), {0, 0, 1366, 738}},
  };
  for (const Case& c : cases) {
    QRect placed = MainWindow::PlaceInside(area, c.size, c.remembered ? &*c.remembered : nullptr);
    EXPECT_EQ(placed, c.expected) << c.what;
    EXPECT_TRUE(area.contains(placed)) << c.what;
  }
}

// Ctrl+O, Delete and F1 run the commands their buttons run.
TEST_F(MainWindowTest, ShortcutsRunTheirCommands) {
  platform::RecordingShell shell;
  platform::ScopedShell useShell(&shell);
  int dialogs = 0;
  std::string clip = Source("by-keyboard.avi");
  window->fileChooser = [&]() -> std::optional<std::vector<std::string>> {
    ++dialogs;
    return std::vector<std::string>{clip};
  };
  Activate();
  QueueListWidget* list = window->listviewQueue();
  window->setPlaceholderVisible(false);
  window->editSaveTo()->setFocus();
  QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(dialogs, 1);

  ASSERT_EQ(list->rowCount(), 1);
  ProcessUntil([&] { return Ended(0); });
  EXPECT_EQ(list->subText(0, 2), "Done");

  // Delete wherever the focus is in the window, not only in the list.
  list->setCurrentIndex(list->model()->index(0, 0));
  window->button("Help")->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
  EXPECT_EQ(list->rowCount(), 0);

  QTest::keyClick(window.get(), Qt::Key_F1);
  ASSERT_NE(window->helpWindow(), nullptr);
  EXPECT_TRUE(window->helpWindow()->isVisible());
  EXPECT_TRUE(shell.opened.empty());
}

// Tab visits the controls in reading order, each named for a screen reader;
// the picture's button, the fold and the badge answer Space and Enter.
TEST_F(MainWindowTest, TheKeyboardReachesEverything) {
  platform::RecordingShell shell;
  platform::ScopedShell useShell(&shell);
  Activate();
  window->imageListview()->setFocus();
  for (const char* name : kTabOrder) {
    // The advanced drop-downs are off for devices with a fixed format.
    QWidget* named = nullptr;
    for (QWidget* w : window->findChildren<QWidget*>())
      if (w->accessibleName() == name) named = w;
    ASSERT_NE(named, nullptr) << name;
    if (!named->isEnabled()) continue;
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr) << name;
    EXPECT_EQ(focused->accessibleName().toStdString(), name);
    QTest::keyClick(focused, Qt::Key_Tab);
  }

  // Every control that takes the focus has a name.
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->focusPolicy() & Qt::TabFocus && !w->isWindow() && w->isVisibleTo(window.get())) {
      EXPECT_FALSE(w->accessibleName().isEmpty()) << w->metaObject()->className();
    }
  }

  int dialogs = 0;
  window->fileChooser = [&]() -> std::optional<std::vector<std::string>> {
    ++dialogs;
    return std::nullopt;
  };
  window->imageListview()->setFocus();
  QTest::keyClick(window->imageListview(), Qt::Key_Space);
  EXPECT_EQ(dialogs, 1);
  window->labelAdvanced()->setFocus();
  QTest::keyClick(window->labelAdvanced(), Qt::Key_Space);
  EXPECT_FALSE(window->panelAdvanced()->isVisible());
  QTest::keyClick(window->labelAdvanced(), Qt::Key_Return);
  EXPECT_TRUE(window->panelAdvanced()->isVisible());
  window->socialBadge()->setFocus();
  QTest::keyClick(window->socialBadge(), Qt::Key_Return);
  ASSERT_EQ(shell.opened.size(), 1u);
  EXPECT_EQ(shell.opened[0].rfind("https://", 0), 0u);

  // With rows, the list stands where the picture was, also in the order.
  window->setPlaceholderVisible(false);
  window->listviewQueue()->setFocus();
  QTest::keyClick(window->listviewQueue(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), window->button("Add file(s)"));
  std::filesystem::create_directories(NORVALE_SCREENSHOT_DIR);
  window->button("Add file(s)")->setFocus();
  EXPECT_TRUE(window->grab().save(NORVALE_SCREENSHOT_DIR "/main-window-focus.png"));
}

// The file dialog opens in the Videos folder, then where the user last
// picked files; its filter names each extension once, in lower case (Qt's
// own dialog matches names without regard to case).
TEST_F(MainWindowTest, TheFileDialogStartsInVideosThenWhereLeft) {
  std::string videos = QDir::homePath().toStdString() + "/Videos/";
  testing_support::WriteFile(videos + "CLIP.AVI", "video");
  std::string other = testing_support::WriteFile(dir + "camera/trip.mp4", "video");
  struct Seen {
    QString folder;
    QStringList filters;
  } seen;
  // Answers the dialog about to open: picks file, or cancels.
  auto answer = [&seen](const QString& file) {
    QTimer::singleShot(0, [&seen, file] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog || !dialog->isVisible()) continue;
        seen = {dialog->directory().absolutePath(), dialog->nameFilters()};
        if (file.isEmpty()) {
          dialog->reject();
          continue;
        }
        dialog->setDirectory(QFileInfo(file).absolutePath());
        dialog->selectFile(QFileInfo(file).fileName());
        static_cast<QDialog*>(dialog)->accept();  // as the Open button does
      }
    });
  };
  answer(QString::fromStdString(other));
  qtForm->ButtonAddFileClick();
  EXPECT_EQ(seen.folder.toStdString() + "/", videos);
  ASSERT_EQ(seen.filters.size(), 2);
  EXPECT_EQ(seen.filters[0].count("*.avi"), 1) << seen.filters[0].toStdString();
  EXPECT_FALSE(seen.filters[0].contains("*.AVI")) << seen.filters[0].toStdString();
  EXPECT_EQ(seen.filters[1], "All Files (*.*)");
  ASSERT_EQ(window->listviewQueue()->rowCount(), 1);
  EXPECT_EQ(window->listviewQueue()->caption(0), "trip.mp4");

  answer(QString::fromStdString(videos + "CLIP.AVI"));
  qtForm->ButtonAddFileClick();
  EXPECT_EQ(seen.folder.toStdString() + "/", dir + "camera/");
  ASSERT_EQ(window->listviewQueue()->rowCount(), 2);
  EXPECT_EQ(window->listviewQueue()->caption(1), "CLIP.AVI");
  ProcessUntil([&] { return qtForm->UnfinishedCount() == 0; });
}

// A Wayland session is asked for Wayland with X11 (XWayland) behind it; an
// X11 session and a platform the user named are left alone.
// The size limit through the real drop-down: a typed limit in the dialog
// it opens, and a format a limit cannot size greyed out with the reason as
// its tooltip.
TEST_F(MainWindowTest, TheSizeLimitIsChosenInItsDropDown) {
  QComboBox* limits = nullptr;
  QComboBox* devices = nullptr;
  for (QComboBox* c : window->findChildren<QComboBox*>()) {
    if (c->accessibleName() == "Size limit") limits = c;
    if (c->accessibleName() == "Device") devices = c;
  }
  ASSERT_NE(limits, nullptr);
  ASSERT_NE(devices, nullptr);
  devices->setCurrentIndex(devices->findText("Sized"));
  emit devices->activated(devices->currentIndex());
  ASSERT_TRUE(limits->isEnabled());
  QStringList offered;
  for (int i = 0; i < limits->count(); ++i) offered << limits->itemText(i);
  EXPECT_EQ(offered, QStringList({"No limit", "8 MB", "10 MB", "25 MB", "50 MB", "100 MB", "Custom\u2026"}));

  QTimer::singleShot(0, [] {
    auto* dialog = qApp->activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), "askText");
    dialog->findChild<QLineEdit*>()->setText("1.5G");
    QTest::keyClick(dialog->findChild<QLineEdit*>(), Qt::Key_Return);
  });
  limits->setCurrentIndex(limits->count() - 1);
  emit limits->activated(limits->currentIndex());
  EXPECT_EQ(limits->currentText(), "1.5 GB");
  EXPECT_EQ(qtForm->sizeLimit.bytes(), 1500000000);

  const QString usual = limits->toolTip();
  devices->setCurrentIndex(devices->findText("Fake"));
  emit devices->activated(devices->currentIndex());
  EXPECT_FALSE(limits->isEnabled());
  EXPECT_EQ(limits->toolTip(), "This format holds sound only: its bit rate decides its size");
  devices->setCurrentIndex(devices->findText("Sized"));
  emit devices->activated(devices->currentIndex());
  EXPECT_TRUE(limits->isEnabled());
  EXPECT_EQ(limits->toolTip(), usual);
  EXPECT_EQ(limits->currentText(), "1.5 GB");
}

// A preview through the button beside the device, while the only worker is
// busy: ten seconds of the selected file in the cache folder, handed to the
// desktop's player, the row back to its own state after.
TEST_F(MainWindowTest, APreviewPlaysTenSecondsWhileEveryWorkerIsBusy) {
  platform::RecordingShell shell;
  platform::ScopedShell useShell(&shell);
  Config().prefs.MaxThreads = 1;
  probe = std::make_shared<platform::FfprobeMediaProbe>(platform::FindProgram("ffprobe"));
  OpenWindow();
  auto clip = [&](const std::string& name) {
    testing_support::ProgramResult made = testing_support::RunProgram(
        {"ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc2=s=320x180:r=25:d=30", "-f",
         "lavfi", "-i", "sine=d=30", "-c:v", "mpeg4", "-c:a", "aac", dir + name});
    EXPECT_EQ(made.exitCode, 0) << made.output;
    return dir + name;
  };
  // The stand-in converter never ends a "*slow*" file: the worker stays busy.
  qtForm->AddFileToQueue(clip("busy-slow.mkv"));
  QueueListWidget* list = window->listviewQueue();
  ProcessUntil([&] { return list->subText(0, 2) == "Converting"; });
  ChoiceList& devices = qtForm->choices.ComboDevices;
  devices.userSelect(devices.findExact("Real"));
  qtForm->AddFileToQueue(clip("holiday.mkv"));
  list->selectRow(1);

  QTest::mouseClick(window->button("Preview"), Qt::LeftButton);
  EXPECT_EQ(list->subText(1, 2), "Preview\u2026");
  ProcessUntil([&] { return !shell.opened.empty(); });
  const std::string preview = TFormMain::PreviewFolder() + "holiday (preview).mp4";
  EXPECT_EQ(shell.opened, std::vector<std::string>{preview});
  testing_support::ProgramResult length = testing_support::RunProgram(
      {"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", preview});
  EXPECT_NEAR(std::stod(length.output), 10, 0.2);
  EXPECT_EQ(list->subText(1, 2), "Queued");
  EXPECT_EQ(list->subText(0, 2), "Converting");
  EXPECT_FALSE(qtForm->PreviewRunning());

  qtForm->StopAllJobs();
  ProcessUntil([&] { return Ended(0) && Ended(1); });
}

TEST(PlatformChoiceTest, WaylandFirstInAWaylandSession) {
  struct Case {
    const char *qpa, *waylandDisplay, *sessionType;
    std::string expected;
  } cases[] = {
      {nullptr, "wayland-0", "wayland", "wayland;xcb"},
      {nullptr, "wayland-0", nullptr, "wayland;xcb"},  // started from a shell without the session's variables
      {"", nullptr, "wayland", "wayland;xcb"},         // the socket not yet named
      {nullptr, nullptr, "x11", ""},
      {nullptr, "", "tty", ""},
      {"xcb", "wayland-0", "wayland", ""},  // the user's choice wins
      {"offscreen", nullptr, nullptr, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseQtPlatform(c.qpa, c.waylandDisplay, c.sessionType), c.expected)
        << (c.qpa ? c.qpa : "-") << " " << (c.waylandDisplay ? c.waylandDisplay : "-") << " "
        << (c.sessionType ? c.sessionType : "-");
}

}  // namespace
