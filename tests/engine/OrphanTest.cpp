// Converters must not outlive Norvale, even when it is killed outright.
#include "platform/Process.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using testing_support::MakeTempDir;
using testing_support::ReadFile;
using testing_support::WriteFile;

// Gone, or a zombie waiting for whoever adopted it to reap it.
bool ProcessEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return true;
  std::string line;
  std::getline(stat, line);
  size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z';
}

template <typename Condition>
bool WaitFor(Condition condition) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

TEST(Orphans, AConverterEndsWhenNorvaleIsKilled) {
  std::string work = MakeTempDir("orphan");
  std::string pidFile = work + "converter.pid";
  std::string script = engine_test::WriteScript(work, "pidfile " + pidFile + "\nhang\n");
  // A real clip: the host probes it, as Norvale does, before any converter runs.
  std::string source = work + "clip.avi";
  engine_test::MakeClip(source);

  auto host = platform::GetProcessFactory().create();
  std::string error;
  ASSERT_TRUE(host->start({engine_test::EngineHostPath(), source, engine_test::kStubConverter,
                           engine_test::StubCommand(script), work + "out/"},
                          &error))
      << error;
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(pidFile) && !ReadFile(pidFile).empty(); }));
  pid_t converter = std::stoi(ReadFile(pidFile));
  ASSERT_FALSE(ProcessEnded(converter));

  host->end(0);  // SIGKILL: no destructor, no handler runs in the host
  bool ended = WaitFor([&] { return ProcessEnded(converter); });
  if (!ended) ::kill(converter, SIGKILL);
  EXPECT_TRUE(ended) << "converter " << converter << " outlived its Norvale";
}

}  // namespace
