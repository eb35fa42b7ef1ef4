// The queue's progress on the launcher entry: sent as what the entry shows
// changes, never faster than the bus should carry, and cleared at the end.
#include "tests/ui/FormTestSupport.h"
#include "ui/LauncherProgress.h"

#include <fstream>

namespace {

using Update = platform::RecordingDesktopSession::ProgressUpdate;

class LauncherProgressTest : public ::testing::Test {
 protected:
  platform::FakeEventLoop loop;
  platform::RecordingDesktopSession session;
  double now = 100;
  LauncherProgress launcher{loop, [this] { return now; }};

  bool timerRunning() const {
    for (platform::FakeTimer* t : loop.timers())
      if (t->enabled()) return true;
    return false;
  }
};

// Ten workers' progress lines: hundreds of overview changes a second reach
// the entry only as whole-percent or file-count changes, at least the
// interval apart, and what was held back is sent by the timer.
TEST_F(LauncherProgressTest, SendsChangesOfWhatIsShownAtMostEveryInterval) {
  launcher.update(&session, true, 0.0, 10);
  ASSERT_EQ(session.progress, (std::vector<Update>{{true, 0.0, 10}}));

  std::vector<double> sentAt = {now};
  const double interval = LauncherProgress::kMinIntervalMs / 1000.0;
  // Two seconds of progress messages every 5 ms, creeping to 10 % with the
  // files left going from 10 to 8.
  for (int step = 1; step <= 400; ++step) {
    now += 0.005;
    size_t before = session.progress.size();
    launcher.update(&session, true, 0.1 * step / 400, 10 - step / 150);
    if (session.progress.size() > before) sentAt.push_back(now);
    loop.deliverAll();
  }
  // 100 % of 2 s at one update per 250 ms, plus the first.
  EXPECT_LE(session.progress.size(), 9u);
  EXPECT_GE(session.progress.size(), 5u);
  for (size_t i = 1; i < sentAt.size(); ++i) EXPECT_GE(sentAt[i] - sentAt[i - 1], interval - 1e-9) << i;
  for (size_t i = 1; i < session.progress.size(); ++i) EXPECT_NE(session.progress[i], session.progress[i - 1]) << i;

  // Repeats of what is shown send nothing, however long they go on.
  Update last = session.progress.back();
  size_t sent = session.progress.size();
  for (int i = 0; i < 100; ++i) {
    now += 1;
    launcher.update(&session, true, last.fraction + 0.004, last.filesLeft);
  }
  EXPECT_EQ(session.progress.size(), sent);
  EXPECT_FALSE(timerRunning());

  // A file finishes right after a send: held back, then sent by the timer
  // although no progress line follows (a converter busy with a long file).
  launcher.update(&session, true, last.fraction + 0.02, last.filesLeft);
  ASSERT_EQ(session.progress.size(), sent + 1);
  launcher.update(&session, true, last.fraction + 0.05, last.filesLeft - 1);
  EXPECT_EQ(session.progress.size(), sent + 1);
  EXPECT_TRUE(timerRunning());
  loop.fireTimers();
  ASSERT_EQ(session.progress.size(), sent + 2);
  EXPECT_EQ(session.progress.back().filesLeft, last.filesLeft - 1);
  EXPECT_FALSE(timerRunning());

  // Back to what is shown before the timer ticks: nothing more to send.
  now += 0.01;
  launcher.update(&session, true, 0.99, 1);
  EXPECT_TRUE(timerRunning());
  launcher.update(&session, true, session.progress.back().fraction, session.progress.back().filesLeft);
  EXPECT_FALSE(timerRunning());
}

// The end of the queue clears the entry once, also with a change held back;
// without a session (headless) nothing is tried.
TEST_F(LauncherProgressTest, EndClearsOnceAndNoSessionDoesNothing) {
  launcher.update(&session, true, 0.5, 2);
  launcher.update(&session, true, 0.6, 1);  // held back
  launcher.update(&session, false, 1.0, 0);
  launcher.update(&session, false, 1.0, 0);
  launcher.clear(&session);
  EXPECT_EQ(session.progress, (std::vector<Update>{{true, 0.5, 2}, {false, 0, 0}}));
  EXPECT_FALSE(timerRunning());
  loop.fireTimers();
  EXPECT_EQ(session.progress.size(), 2u);

  // The next queue starts afresh, at once.
  launcher.update(&session, true, 0.0, 4);
  EXPECT_EQ(session.progress.back(), (Update{true, 0.0, 4}));

  LauncherProgress headless(loop, [this] { return now; });
  headless.update(nullptr, true, 0.3, 3);
  headless.update(nullptr, false, 1, 0);
  headless.clear(nullptr);
  EXPECT_FALSE(timerRunning());
}

// The window's queue: the entry follows the title's percentage and the
// files left, and is cleared when the queue finishes or the window closes.
TEST_F(FormTest, LauncherEntryFollowsTheQueue) {
  Init(1);
  form->AddFileToQueue(Source("a-gate.avi"));
  form->AddFileToQueue(Source("b.avi"));
  // Half of the first of two files, both left.
  PumpUntil([&] { return !session->progress.empty() && session->progress.back() == Update{true, 0.25, 2}; });
  EXPECT_EQ(view.caption.rfind("25%", 0), 0u) << view.caption;
  for (const Update& u : session->progress) EXPECT_TRUE(u.visible);

  std::ofstream(dir + "a-gate.avi.go") << "";
  PumpUntil([&] { return form->UnfinishedCount() == 0; });
  ASSERT_GE(session->progress.size(), 2u);
  EXPECT_EQ(session->progress.back(), (Update{false, 0, 0}));
  size_t clears = 0;
  for (const Update& u : session->progress) clears += u.visible ? 0 : 1;
  EXPECT_EQ(clears, 1u);

  // A close while a file converts clears the entry too.
  form->AddFileToQueue(Source("c-slow.avi"));
  ASSERT_TRUE(session->progress.back().visible);
  form->FormClose();
  EXPECT_EQ(session->progress.back(), (Update{false, 0, 0}));
}

}  // namespace
