// A second start hands its files to the running window: the real program,
// twice, with the window on the offscreen platform.
#include "core/Configuration.h"
#include "platform/Process.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

// Polls done every 50 ms until it returns true or the deadline passes. The check runs again after
// each sleep, so a condition met just before the deadline still counts. Returns false only when
// the deadline has passed with done still false.
bool WaitFor(const std::function<bool()>& done, int seconds) {
  auto deadline = steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

TEST(WindowHandoffTest, SecondStartQueuesItsFilesInTheRunningWindow) {
  std::string dir = testing_support::MakeTempDir("handoff");
  // The tag is built from this process id, so this run's instance and its shared-memory names stay
  // apart from other runs. The cleanup at the end removes only names that end in it.
  std::string tag = "test-" + std::to_string(getpid());
  setenv("NORVALE_INSTANCE_TAG", tag.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The running window converts into dir/out for the audio-only device.
  testing_support::WriteFile(Configuration::SettingsPath(), "[Preferences]\nSaveTo=\"" + dir +
                                                                "out/\"\nOutputManufacturer=\"Audio only\"\n"
                                                                "OutputDevice=\"MP3 audio\"\n");
  std::vector<std::string> clips;
  // Two half-second sine clips made by ffmpeg serve as the inputs. The empty loop below waits
  // until each ffmpeg has exited, so that both files exist before the second start names them.
  for (const char* name : {"first.wav", "second.wav"}) {
    clips.push_back(dir + name);
    auto p = platform::GetProcessFactory().create();
    std::string error;
    ASSERT_TRUE(
        p->start({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i", "sine=d=0.5", clips.back()}, &error));
    while (p->waitForExit(100) != platform::Process::WaitResult::Exited) {
    }
  }

  auto first = platform::GetProcessFactory().create();
  std::string error;
  ASSERT_TRUE(first->start({NORVALE_PROGRAM}, &error)) << error;
  // The first instance is ready for hand-offs once its notification semaphore
  // exists (its name also carries the session, which does not matter here).
  const std::string notifyStart = "sem.Norvale-NOTIFY-" + std::to_string(geteuid()) + "-";
  // On Linux, named POSIX semaphores show up in /dev/shm with a sem. prefix, so readiness is read
  // from there. The match needs the user-id prefix and the tag suffix and ignores whatever lies
  // between them.
  ASSERT_TRUE(WaitFor(
      [&] {
        for (auto& e : fs::directory_iterator("/dev/shm")) {
          std::string name = e.path().filename().string();
          if (name.starts_with(notifyStart) && name.ends_with("-" + tag)) return true;
        }
        return false;
      },
      20));

  auto second = platform::GetProcessFactory().create();
  ASSERT_TRUE(second->start({NORVALE_PROGRAM, clips[0], clips[1]}, &error)) << error;
  bool ended = false;
  // Up to 200 waits of 100 ms, 20 seconds in all. A second start that has not exited by then
  // counts as having stayed up with a window of its own.
  for (int i = 0; i < 200 && !ended; ++i) ended = second->waitForExit(100) == platform::Process::WaitResult::Exited;
  ASSERT_TRUE(ended) << "the second start opened a window of its own";
  EXPECT_EQ(second->exitStatus().code, 0);

  // The outputs go to dir/out as .mp3, following the settings written above. Only the first
  // instance can have made them, because the second has already exited.
  EXPECT_TRUE(WaitFor([&] { return fs::exists(dir + "out/first.mp3") && fs::exists(dir + "out/second.mp3"); }, 60));
  first->end(2000);
  unsetenv("NORVALE_INSTANCE_TAG");
  // Removes every shared-memory entry whose name ends with this run's tag, so none of this test's
  // entries remain after it.
  for (auto& e : fs::directory_iterator("/dev/shm"))
    if (e.path().string().ends_with("-" + tag)) fs::remove(e.path());
}

}  // namespace
