// The Linux shell's xdg-open: a failure after the start is told back on the
// event loop's thread, with what the exit status means.
#include "platform/Shell.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace {

// An xdg-open of the test's own, first on PATH, that ends with the status
// named in its target ("exit-3").
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string dir = testing_support::MakeTempDir("shell");
    std::string script = testing_support::WriteFile(dir + "xdg-open", "#!/bin/sh\nexit \"${1#exit-}\"\n");
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    ::setenv("PATH", (dir + ":" + oldPath_).c_str(), 1);
  }
  void TearDown() override { ::setenv("PATH", oldPath_.c_str(), 1); }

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

}  // namespace
