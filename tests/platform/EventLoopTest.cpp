/*
 * Checks both event loops behind platform's interface: the Qt one delivers posts from other
 * threads on the thread running exec, in each sender's order, honours a quit asked before exec,
 * and ticks a timer until disabled; the fake one delivers and fires timers only when told.
 */
#include "platform/QtEventLoop.h"
#include "platform/fakes/FakeEventLoop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <thread>
#include <vector>

namespace {

TEST(QtEventLoopTest, PostsFromThreadsArriveInOrderOnTheLoopThread) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  platform::QtEventLoop loop;
  std::vector<platform::Message> got;
  std::thread::id uiThread = std::this_thread::get_id();
  bool allOnUiThread = true;
  loop.setReceiver([&](platform::Message& m) {
    allOnUiThread = allOnUiThread && std::this_thread::get_id() == uiThread;
    got.push_back(m);
    // Quitting at 200 lets exec return once both threads' posts are all in.
    if (got.size() == 200) loop.quit();
  });
  std::thread a([&] {
    for (int i = 0; i < 100; ++i) loop.post(3051, 1, i);
  });
  std::thread b([&] {
    for (int i = 0; i < 100; ++i) loop.post(3036, 2, i);
  });
  // Both threads finish posting before exec runs, so all 200 messages wait queued until the loop
  // starts.
  a.join();
  b.join();
  app.exec();
  ASSERT_EQ(got.size(), 200u);
  EXPECT_TRUE(allOnUiThread);
  int nextA = 0, nextB = 0;
  for (const auto& m : got) {
    // wParam names the thread; each thread's lParam must run 0 to 99 in order, whatever the
    // interleaving.
    int& next = m.wParam == 1 ? nextA : nextB;
    EXPECT_EQ(m.lParam, next++);
  }
}

TEST(QtEventLoopTest, TimerTicksUntilDisabledAndQuitWorksBeforeTheLoopRuns) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  platform::QtEventLoop loop;
  loop.quit();  // asked before exec(): the loop still ends at once
  app.exec();

  auto timer = loop.createTimer();
  int ticks = 0;
  timer->setInterval(5);
  timer->setHandler([&] {
    if (++ticks == 3) {
      timer->setEnabled(false);
      loop.quit();
    }
  });
  EXPECT_FALSE(timer->enabled());
  timer->setEnabled(true);
  EXPECT_TRUE(timer->enabled());
  app.exec();
  EXPECT_EQ(ticks, 3);
}

TEST(FakeEventLoopTest, DeliversByHandIncludingPostsMadeWhileDelivering) {
  platform::FakeEventLoop loop;
  std::vector<uint32_t> got;
  loop.setReceiver([&](platform::Message& m) {
    got.push_back(m.msg);
    if (m.msg == 1) loop.post(3, 0, 0);
  });
  loop.post(1, 0, 0);
  loop.post(2, 0, 0);
  EXPECT_TRUE(got.empty());
  // Three, because the post made while delivering 1 is delivered in the same call.
  EXPECT_EQ(loop.deliverAll(), 3);
  EXPECT_EQ(got, (std::vector<uint32_t>{1, 2, 3}));
  auto timer = loop.createTimer();
  int ticks = 0;
  timer->setHandler([&] { ++ticks; });
  // A new timer starts disabled, so this fires nothing and ticks ends at 1.
  loop.fireTimers();
  timer->setEnabled(true);
  loop.fireTimers();
  EXPECT_EQ(ticks, 1);
}

}  // namespace
