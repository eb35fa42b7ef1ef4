// The desktop session and the saved queue, as the window's logic uses them:
// a notification when a queue finishes in the background, no suspend while
// files convert, and the files still to convert kept across a quit.
#include "tests/ui/FormTestSupport.h"
#include "ui/SavedQueue.h"

#include "platform/fakes/FaultFileSystem.h"

#include <cstdio>
#include <filesystem>

namespace {

using Notification = platform::RecordingDesktopSession::Notification;

// A queue of one converted and one failed file, in the background or not.
TEST_F(FormTest, FinishedQueueNotifiesOnlyInTheBackground) {
  struct Case {
    bool active;
    size_t notifications;
  };
  for (Case c : {Case{false, 1}, Case{true, 0}}) {
    SCOPED_TRACE(c.active ? "active window" : "window in the background");
    form.reset();
    session = std::make_shared<platform::RecordingDesktopSession>();
    view = RecordingView();
    view.active = c.active;
    platform::RecordingShell shell;
    platform::ScopedShell useShell(&shell);
    Init(1);
    form->AddFileToQueue(Source("good.avi"));
    form->AddFileToQueue(Source("bad-fail.avi"));
    // Asked once, for the whole queue, as the first file is queued.
    EXPECT_TRUE(session->inhibited);
    EXPECT_EQ(session->inhibitReasons, std::vector<std::string>{"Converting videos"});
    PumpUntil([&] { return form->UnfinishedCount() == 0; });

    EXPECT_FALSE(session->inhibited);
    EXPECT_EQ(session->releases, 1);
    ASSERT_EQ(session->notifications.size(), c.notifications);
    if (c.notifications == 0) continue;
    const Notification& n = session->notifications[0];
    EXPECT_EQ(n.summary, "1 file converted, 1 failed");
    EXPECT_EQ(n.body, "Saved in " + dir + "out/");
    EXPECT_EQ(n.actionLabel, "Open folder");
    session->press();
    EXPECT_EQ(shell.opened, std::vector<std::string>{dir + "out/"});
  }
}

// A second queue in the same run counts only its own files, and asks again
// not to suspend.
TEST_F(FormTest, SecondQueueNotifiesItsOwnFiles) {
  view.active = false;
  Init(2);
  form->AddFileToQueue(Source("one.avi"));
  PumpUntil([&] { return form->UnfinishedCount() == 0; });
  form->AddFileToQueue(Source("two.avi"));
  form->AddFileToQueue(Source("three.avi"));
  PumpUntil([&] { return form->UnfinishedCount() == 0; });

  ASSERT_EQ(session->notifications.size(), 2u);
  EXPECT_EQ(session->notifications[0].summary, "1 file converted");
  EXPECT_EQ(session->notifications[1].summary, "2 files converted");
  EXPECT_EQ(session->inhibitReasons.size(), 2u);
  EXPECT_EQ(session->releases, 2);
}

// Quitting while a file converts gives the request up and tells nobody; a
// button pressed after the window has gone does nothing.
TEST_F(FormTest, CloseReleasesTheSessionWithoutANotification) {
  view.active = false;
  platform::RecordingShell shell;
  platform::ScopedShell useShell(&shell);
  Init(1);
  form->AddFileToQueue(Source("first.avi"));
  PumpUntil([&] { return form->UnfinishedCount() == 0; });
  form->AddFileToQueue(Source("long-slow.avi"));
  ASSERT_TRUE(session->inhibited);
  form->FormClose();
  EXPECT_FALSE(session->inhibited);
  loop.deliverAll();  // the workers' reports of the stop
  form.reset();
  EXPECT_EQ(session->notifications.size(), 1u);
  session->press();
  EXPECT_TRUE(shell.opened.empty());
}

// A shell whose xdg-open starts and then fails when the test says.
class LateFailingShell : public platform::RecordingShell {
 public:
  bool openReporting(const std::string& target, std::function<void(const std::string&)> onFailure) override {
    failures.push_back(std::move(onFailure));
    return open(target);
  }
  std::vector<std::function<void(const std::string&)>> failures;
};

// A late failure of xdg-open is said in a warning; one that comes after the
// window has gone is dropped.
TEST_F(FormTest, LateOpenFailureIsWarned) {
  LateFailingShell shell;
  platform::ScopedShell useShell(&shell);
  Init(1);
  form->OpenWithDesktop(dir + "film.mp4");
  ASSERT_EQ(shell.failures.size(), 1u);
  EXPECT_TRUE(boxes.boxes.empty());
  shell.failures[0]("No program to open it was found.");
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Could not open " + dir + "film.mp4\n\nNo program to open it was found.");

  form->OpenWithDesktop(dir + "other.mp4");
  form.reset();
  shell.failures[1]("late");
  EXPECT_EQ(boxes.boxes.size(), 1u);
}

// Paths that only a byte-exact format keeps.
TEST(SavedQueueFile, RoundTripKeepsEveryPath) {
  std::string path = testing_support::MakeTempDir("queue") + "state/Norvale/queue";
  std::vector<std::string> files = {"/home/u/Videos/plain.mp4",   "/home/u/with space/and\nnewline.avi",
                                    "/home/u/12 34 \\ back.mkv",  std::string("/home/u/latin1-\xe9t\xe9.avi"),
                                    "/home/u/trailing-newline\n", "relative.mp4"};
  ASSERT_EQ(WriteSavedQueue(path, files).message(), "");
  SavedQueueContents read = ReadSavedQueue(path);
  EXPECT_EQ(read.state, SavedQueueContents::State::Read);
  EXPECT_EQ(read.files, files);

  // Nothing left to convert: no file at all.
  ASSERT_EQ(WriteSavedQueue(path, {}).message(), "");
  EXPECT_EQ(ReadSavedQueue(path).state, SavedQueueContents::State::Missing);
  EXPECT_EQ(WriteSavedQueue(path, {}).message(), "");
}

TEST(SavedQueueFile, CorruptFilesAreRefusedWhole) {
  std::string dir = testing_support::MakeTempDir("queue");
  const char* cases[] = {
      "",                                    // empty, not even the header
      "Norvale queue 2\n6 /a.mp4\n",         // a later format
      "Norvale queue 1\n7 /a.mp4\n",         // length past the end
      "Norvale queue 1\n5 /a.mp4\n",         // length short of the newline
      "Norvale queue 1\n6 /a.mp4",           // cut before the newline
      "Norvale queue 1\nx /a.mp4\n",         // no number
      "Norvale queue 1\n0 \n",               // an empty path
      "Norvale queue 1\n6 /a.mp4\ngarbage",  // good entry, then rubbish
      "Norvale queue 1\n99999999999 /a\n",   // a length no file has
      "\x89PNG\r\n\x1a\n",                   // some other file
  };
  for (const char* text : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(text)));
    std::string path = testing_support::WriteFile(dir + "queue", text);
    SavedQueueContents read = ReadSavedQueue(path);
    EXPECT_EQ(read.state, SavedQueueContents::State::Corrupt);
    EXPECT_TRUE(read.files.empty());
    EXPECT_FALSE(read.problem.empty());
  }
}

// The window with the saved queue on, in a home of its own test by test.
class SavedQueueFormTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    keepQueue = true;
    std::filesystem::remove_all(std::filesystem::path(SavedQueuePath()).parent_path());
  }
  std::vector<std::string> Saved() { return ReadSavedQueue(SavedQueuePath()).files; }
  // What the once-a-second pace held back is written.
  void NextSecond() { loop.fireTimers(); }
};

// Written as the queue changes: a converted file leaves it, a file still
// converting at a quit stays for the next start, which offers it by name with
// Yes as the default.
TEST_F(SavedQueueFormTest, UnfinishedFilesAreOfferedAtTheNextStart) {
  Init(1);
  std::string done = Source("done.avi");
  std::string running = Source("running-slow.avi");
  std::string waiting = Source("waiting.avi");
  form->AddFileToQueue(done);
  EXPECT_EQ(Saved(), std::vector<std::string>{done});
  PumpUntil([&] { return form->UnfinishedCount() == 0; });
  NextSecond();
  EXPECT_EQ(ReadSavedQueue(SavedQueuePath()).state, SavedQueueContents::State::Missing);
  form->AddFileToQueue(running);
  form->AddFileToQueue(waiting);
  NextSecond();
  EXPECT_EQ(Saved(), (std::vector<std::string>{running, waiting}));
  form->FormClose();
  form.reset();
  EXPECT_EQ(Saved(), (std::vector<std::string>{running, waiting}));

  view = RecordingView();
  view.answer = true;
  Init(1);
  EXPECT_EQ(view.questions,
            std::vector<std::string>{"Continue converting 2 files?\n\nrunning-slow.avi\nwaiting.avi [Yes*/No]"});
  ASSERT_EQ(view.list.rowCount(), 2);
  EXPECT_EQ(view.list.caption(0), "running-slow.avi");
  EXPECT_EQ(view.list.caption(1), "waiting.avi");
  EXPECT_EQ(Saved(), (std::vector<std::string>{running, waiting}));
  form->StopAllJobs();
  PumpUntil([&] { return form->UnfinishedCount() == 0; });
}

// "No" forgets the saved files; the files given on the command line are
// queued either way, and are what the file holds afterwards. A long list
// names its first five files and how many more there are.
TEST_F(SavedQueueFormTest, NoForgetsTheSavedFiles) {
  std::vector<std::string> old;
  for (int i = 1; i <= 7; ++i) old.push_back(dir + "old" + std::to_string(i) + "-slow.avi");
  std::string given = Source("given-slow.avi");
  ASSERT_EQ(WriteSavedQueue(SavedQueuePath(), old).message(), "");
  args = {given};
  view.answer = false;
  Init(1);
  EXPECT_EQ(view.questions, std::vector<std::string>{"Continue converting 7 files?\n\nold1-slow.avi\nold2-slow.avi\n"
                                                     "old3-slow.avi\nold4-slow.avi\nold5-slow.avi\nand 2 more "
                                                     "[Yes*/No]"});
  ASSERT_EQ(view.list.rowCount(), 1);
  EXPECT_EQ(view.list.caption(0), "given-slow.avi");
  EXPECT_EQ(Saved(), std::vector<std::string>{given});
  form->StopAllJobs();
  PumpUntil([&] { return form->UnfinishedCount() == 0; });
  NextSecond();
  EXPECT_EQ(ReadSavedQueue(SavedQueuePath()).state, SavedQueueContents::State::Missing);
}

// A kill, Ctrl+C or a logout while the question is open closes the window
// (StopSignals → FormClose) without an answer: the saved files stay, byte
// for byte, for the next start, which asks again.
TEST_F(SavedQueueFormTest, AQuitWhileTheQuestionIsOpenKeepsTheSavedQueue) {
  ASSERT_EQ(WriteSavedQueue(SavedQueuePath(), {dir + "a.avi", dir + "b.avi"}).message(), "");
  std::string before = testing_support::ReadFile(SavedQueuePath());
  view.onAsk = [&] { form->FormClose(); };
  Init(1);
  ASSERT_EQ(view.questions.size(), 1u);
  EXPECT_EQ(view.list.rowCount(), 0);
  form.reset();
  EXPECT_EQ(testing_support::ReadFile(SavedQueuePath()), before);

  view = RecordingView();
  view.answer = true;
  Init(1);
  EXPECT_EQ(view.list.rowCount(), 2);
}

// A saved queue that cannot be restored is not offered: it is moved aside,
// never over one kept before, and the user is told where it went.
TEST_F(SavedQueueFormTest, AQueueThatCannotBeRestoredIsKeptAsideWithAMessage) {
  std::string tooMany = "Norvale queue 2\n";
  for (size_t i = 0; i <= kMaxRestoredFiles; ++i) tooMany += "+6 /a.avi\n";
  struct Case {
    std::string content;
    std::string keptAs;
    std::string words;
  } cases[] = {
      {"Norvale queue 1\n40 /cut", SavedQueuePath() + ".corrupt", "could not be read"},
      {"rubbish", SavedQueuePath() + ".corrupt-2", "could not be read"},
      {tooMany, SavedQueuePath() + ".too-large", "holds 100001 files, more than Norvale restores at once (100000)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.keptAs);
    testing_support::WriteFile(SavedQueuePath(), k.content);
    boxes.boxes.clear();
    view = RecordingView();
    Init(1);
    EXPECT_TRUE(view.questions.empty());
    EXPECT_EQ(view.list.rowCount(), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].icon, platform::BoxIcon::Warning);
    EXPECT_NE(boxes.boxes[0].text.find(k.words), std::string::npos) << boxes.boxes[0].text;
    EXPECT_NE(boxes.boxes[0].text.find("It was kept as " + k.keptAs), std::string::npos) << boxes.boxes[0].text;
    EXPECT_EQ(testing_support::ReadFile(k.keptAs), k.content);
    EXPECT_EQ(ReadSavedQueue(SavedQueuePath()).state, SavedQueueContents::State::Missing);
    form.reset();
  }
}

// The one saved queue per user of earlier versions is offered by the first
// window of a scope, and goes once its files are in that window's own file.
TEST_F(SavedQueueFormTest, AnEarlierVersionsSavedQueueIsOfferedOnce) {
  std::string old = Source("old-slow.avi");
  testing_support::WriteFile(SavedQueuePath(), "Norvale queue 1\n" + std::to_string(old.size()) + " " + old + "\n");
  queueScope = "session";
  view.answer = true;
  Init(1);
  ASSERT_EQ(view.list.rowCount(), 1);
  EXPECT_EQ(view.list.caption(0), "old-slow.avi");
  EXPECT_EQ(ReadSavedQueue(SavedQueuePath("session")).files, std::vector<std::string>{old});
  EXPECT_EQ(ReadSavedQueue(SavedQueuePath()).state, SavedQueueContents::State::Missing);
  form->StopAllJobs();
  PumpUntil([&] { return form->UnfinishedCount() == 0; });
}

// The headless mode (keepQueue off) neither reads nor writes a saved queue.
TEST_F(SavedQueueFormTest, HeadlessLeavesTheSavedQueueAlone) {
  std::string damaged = "Norvale queue 1\n40 /cut";
  testing_support::WriteFile(SavedQueuePath(), damaged);
  keepQueue = false;
  Init(1);
  form->AddFileToQueue(Source("headless-slow.avi"));
  EXPECT_TRUE(view.questions.empty());
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(testing_support::ReadFile(SavedQueuePath()), damaged);
  form->StopAllJobs();
  PumpUntil([&] { return form->UnfinishedCount() == 0; });
}

// The first change is written at once; the changes of the next second wait
// for the timer and go in one append and one sync, never a rename; a quit
// writes what is pending without waiting.
TEST_F(SavedQueueFormTest, WrittenAtMostOnceASecondAndAtOnceOnQuit) {
  platform::FaultFileSystem faults;
  files = &faults;
  Init(1);
  auto count = [&](const std::string& kind) {
    size_t n = 0;
    for (const std::string& entry : faults.log()) n += entry.rfind(kind + " ", 0) == 0;
    return n;
  };
  form->AddFileToQueue(Source("first-slow.avi"));
  EXPECT_EQ(count("sync"), 1u);
  EXPECT_EQ(count("rename"), 1u);
  std::vector<std::string> queued = {dir + "first-slow.avi"};
  for (int i = 0; i < 30; ++i) {
    queued.push_back(Source("more" + std::to_string(i) + "-slow.avi"));
    form->AddFileToQueue(queued.back());
  }
  EXPECT_EQ(count("sync"), 1u);
  NextSecond();
  EXPECT_EQ(count("sync"), 2u);
  EXPECT_EQ(count("rename"), 1u);
  EXPECT_EQ(Saved(), queued);
  NextSecond();  // nothing changed: nothing written, and the timer rests
  EXPECT_EQ(count("sync"), 2u);

  queued.push_back(Source("last-slow.avi"));
  form->AddFileToQueue(queued.back());
  form->AddFileToQueue(Source("at-quit-slow.avi"));
  queued.push_back(dir + "at-quit-slow.avi");
  form->FormClose();
  EXPECT_EQ(Saved(), queued);
  form.reset();
  files = nullptr;
}

}  // namespace
