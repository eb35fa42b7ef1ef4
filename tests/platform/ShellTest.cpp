// The Linux shell's xdg-open: a failure after the start is told back on the
// event loop's thread, with what the exit status means, and the program it
// starts begins with no signal ignored or blocked.
#include "platform/Shell.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace {

// An xdg-open of the test's own, first on PATH, that ends with the status
// named in its target ("exit-3"), or writes the signal lines of its own
// /proc status into the file named by "signals=<file>" (exec keeps the
// dispositions and the mask, so grep sees what xdg-open was given).
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::MakeTempDir("shell");
    std::string script =
        testing_support::WriteFile(dir_ + "xdg-open",
                                   "#!/bin/sh\n"
                                   "case \"$1\" in signals=*)\n"
                                   "  exec grep -E '^Sig(Ign|Blk):' /proc/self/status > \"${1#signals=}\";;\n"
                                   "esac\n"
                                   "exit \"${1#exit-}\"\n");
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    ::setenv("PATH", (dir_ + ":" + oldPath_).c_str(), 1);
  }
  void TearDown() override { ::setenv("PATH", oldPath_.c_str(), 1); }

  std::string dir_;
  std::string oldPath_;
};

TEST_F(ShellTest, XdgOpenFailureIsToldOnTheLoopThread) {
  int argc = 1;
  QCoreApplication app(argc, nullptr);
  for (int status : {2, 3, 4, 9}) {
    SCOPED_TRACE(status);
    std::optional<std::string> told;
    std::thread::id toldOn;
    ASSERT_TRUE(platform::GetShell().openReporting("exit-" + std::to_string(status), [&](const std::string& reason) {
      told = reason;
      toldOn = std::this_thread::get_id();
    }));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!told && std::chrono::steady_clock::now() < deadline)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(told.has_value());
    EXPECT_EQ(*told, platform::XdgOpenFailure(status));
    EXPECT_EQ(toldOn, std::this_thread::get_id());
  }
  EXPECT_NE(platform::XdgOpenFailure(3).find("No program"), std::string::npos);
}

// Norvale ignores SIGPIPE and a thread may block signals; a player or file
// manager started through the shell must get neither, whichever way it is
// started.
TEST_F(ShellTest, ProgramsStartWithNoSignalIgnoredOrBlocked) {
  struct sigaction ignore {};
  struct sigaction oldPipe {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &oldPipe), 0);
  sigset_t blocked;
  sigset_t oldMask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &oldMask), 0);

  struct Way {
    const char* name;
    std::function<bool(const std::string&)> open;
  };
  const Way ways[] = {
      {"open", [](const std::string& t) { return platform::GetShell().open(t); }},
      {"openReporting", [](const std::string& t) { return platform::GetShell().openReporting(t, nullptr); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    std::string out = dir_ + way.name + ".txt";
    ASSERT_TRUE(way.open("signals=" + out));
    std::string lines;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (lines.find("SigIgn") == std::string::npos || lines.find("SigBlk") == std::string::npos) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "xdg-open wrote: " << lines;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      lines = testing_support::ReadFile(out);
    }
    EXPECT_NE(lines.find("SigIgn:\t0000000000000000"), std::string::npos) << lines;
    EXPECT_NE(lines.find("SigBlk:\t0000000000000000"), std::string::npos) << lines;
  }

  ::pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
  ::sigaction(SIGPIPE, &oldPipe, nullptr);
}

}  // namespace
