// The stop signals reach the loop as a call, interrupted calls go on by
// themselves, and whatever was installed before comes back afterwards.
#include "app/StopSignals.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>

namespace {

void CallersOwnHandler(int) {}

struct sigaction Current(int sig) {
  struct sigaction now {};
  sigaction(sig, nullptr, &now);
  return now;
}

TEST(StopSignalsTest, SignalArrivesOnTheLoopAndTheDispositionsFoundComeBack) {
  int argc = 1;
  QCoreApplication app(argc, nullptr);
  // What a caller had before: a handler of its own for SIGINT, SIGHUP
  // ignored (a start under nohup), SIGPIPE by default.
  struct sigaction own {};
  own.sa_handler = CallersOwnHandler;
  sigemptyset(&own.sa_mask);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  struct sigaction savedInt {
  }, savedHup{}, savedPipe{}, savedTerm{};
  ASSERT_EQ(sigaction(SIGINT, &own, &savedInt), 0);
  ASSERT_EQ(sigaction(SIGHUP, &ignore, &savedHup), 0);
  ASSERT_EQ(sigaction(SIGPIPE, &byDefault, &savedPipe), 0);
  ASSERT_EQ(sigaction(SIGTERM, &byDefault, &savedTerm), 0);

  int received = 0;
  {
    StopSignals stop([&](int sig) { received = sig; });
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(sig);
      struct sigaction now = Current(sig);
      EXPECT_NE(now.sa_handler, SIG_IGN);
      EXPECT_NE(now.sa_handler, SIG_DFL);
      EXPECT_NE(now.sa_handler, CallersOwnHandler);
      EXPECT_TRUE(now.sa_flags & SA_RESTART);
    }
    EXPECT_EQ(Current(SIGPIPE).sa_handler, SIG_IGN);

    ASSERT_EQ(kill(getpid(), SIGTERM), 0);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (received == 0 && std::chrono::steady_clock::now() < deadline)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(received, SIGTERM);
  }

  EXPECT_EQ(Current(SIGINT).sa_handler, CallersOwnHandler);
  EXPECT_EQ(Current(SIGHUP).sa_handler, SIG_IGN);
  // SIGPIPE stays ignored: output flushed at exit may meet a closed pipe.
  EXPECT_EQ(Current(SIGPIPE).sa_handler, SIG_IGN);
  EXPECT_EQ(Current(SIGTERM).sa_handler, SIG_DFL);

  sigaction(SIGINT, &savedInt, nullptr);
  sigaction(SIGHUP, &savedHup, nullptr);
  sigaction(SIGPIPE, &savedPipe, nullptr);
  sigaction(SIGTERM, &savedTerm, nullptr);
}

}  // namespace
