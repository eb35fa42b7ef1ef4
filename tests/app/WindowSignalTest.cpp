// A kill, Ctrl+C or a logout while the window asks "Continue converting N
// files?" ends the real program at once and leaves the saved queue for the
// next start, byte for byte.
#include "platform/Process.h"
#include "tests/support/TestSupport.h"
#include "ui/SavedQueue.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace {

// Whether another process holds the lock of the saved queue's first slot:
// the window has taken its file and is, from then on, inside the question.
bool WindowHoldsTheQueue(const std::string& path) {
  int fd = open((path + ".lock").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

TEST(WindowSignalTest, ASignalWhileTheQuestionIsOpenKeepsTheSavedQueue) {
  std::string tag = "signal-" + std::to_string(getpid());
  testing_support::ScopedEnv instanceTag("NORVALE_INSTANCE_TAG", tag);
  testing_support::ScopedEnv qpa("QT_QPA_PLATFORM", "offscreen");
  const std::string path = SavedQueuePath(SavedQueueScope(tag));
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    std::string error;
    ASSERT_EQ(WriteSavedQueue(path, {"/videos/one.avi", "/videos/two.avi"}).message(), "");
    const std::string before = testing_support::ReadFile(path);

    auto window = platform::GetProcessFactory().create();
    ASSERT_TRUE(window->start({NORVALE_PROGRAM}, &error)) << error;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!WindowHoldsTheQueue(path)) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the window never took its saved queue";
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(kill(window->pid(), signal), 0);
    bool ended = false;
    for (int i = 0; i < 300 && !ended; ++i) ended = window->waitForExit(100) == platform::Process::WaitResult::Exited;
    ASSERT_TRUE(ended) << "the open question kept the window from ending";
    EXPECT_EQ(window->exitStatus().code, 0);
    EXPECT_EQ(testing_support::ReadFile(path), before);
  }
}

}  // namespace
