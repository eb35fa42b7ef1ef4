#include "platform/Process.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <signal.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace {

using platform::Process;

// Runs a command to its end and returns everything it printed.
std::string RunToEnd(Process& p) {
  std::string out;
  char buf[256];
  for (;;) {
    bool exited = p.waitForExit(100) == Process::WaitResult::Exited;
    while (int n = p.readOutput(buf, sizeof buf)) out.append(buf, static_cast<size_t>(n));
    if (exited) return out;
  }
}

std::unique_ptr<Process> Start(const std::vector<std::string>& argv) {
  auto p = platform::GetProcessFactory().create();
  std::string error;
  EXPECT_TRUE(p->start(argv, &error)) << error;
  return p;
}

TEST(ProcessTest, ArgumentsArriveUnchangedWithMergedOutput) {
  std::vector<std::string> odd = {"a b", "$HOME", "`id`", "x;y", "-n", "line\nbreak", "é", ""};
  std::vector<std::string> argv = {"/bin/sh", "-c", "printf '<%s>' \"$@\"; echo err >&2", "sh"};
  argv.insert(argv.end(), odd.begin(), odd.end());
  auto p = Start(argv);
  std::string out = RunToEnd(*p);
  EXPECT_EQ(out, "<a b><$HOME><`id`><x;y><-n><line\nbreak><é><>err\n");
  EXPECT_TRUE(p->exitStatus().exited);
  EXPECT_EQ(p->exitStatus().code, 0);
}

TEST(ProcessTest, ExitCodesSignalsAndStandardInput) {
  auto failing = Start({"sh", "-c", "exit 3"});
  RunToEnd(*failing);
  EXPECT_EQ(failing->exitStatus().code, 3);

  auto killed = Start({"sh", "-c", "kill -SEGV $$"});
  RunToEnd(*killed);
  EXPECT_TRUE(killed->exitStatus().signaled);
  EXPECT_EQ(killed->exitStatus().signal, SIGSEGV);

  // Standard input is empty, so a reader gets end-of-file at once.
  auto reader = Start({"sh", "-c", "cat; echo done"});
  EXPECT_EQ(RunToEnd(*reader), "done\n");
}

TEST(ProcessTest, MissingProgramIsReportedAtStart) {
  auto p = platform::GetProcessFactory().create();
  std::string error;
  EXPECT_FALSE(p->start({"no-such-converter-here"}, &error));
  EXPECT_EQ(error, "No such file or directory");
  EXPECT_FALSE(p->start({testing_support::TempHome()}, &error));  // a folder is not a program
  EXPECT_EQ(platform::FindProgram("sh").empty(), false);
}

// A program lying in the working directory never runs in place of the
// system's, whatever PATH says about ".".
TEST(ProcessTest, ProgramsAreNotLookedForInTheWorkingDirectory) {
  std::string dir = testing_support::MakeTempDir("cwd");
  testing_support::WriteFile(dir + "sh", "#!/bin/true\n");
  std::filesystem::permissions(dir + "sh", std::filesystem::perms::owner_all);
  std::string oldCwd = std::filesystem::current_path().string();
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  std::filesystem::current_path(dir);
  for (const char* path : {":/usr/bin:/bin", ".:/usr/bin:/bin", "/usr/bin::/bin", "bin2:/usr/bin:/bin"}) {
    ::setenv("PATH", path, 1);
    std::string found = platform::FindProgram("sh");
    EXPECT_EQ(found.rfind("/usr/bin/", 0) == 0 || found.rfind("/bin/", 0) == 0, true) << path << " gave " << found;
  }
  ::setenv("PATH", ".", 1);
  EXPECT_EQ(platform::FindProgram("sh"), "");
  ::setenv("PATH", oldPath.c_str(), 1);
  std::filesystem::current_path(oldCwd);
}

TEST(ProcessTest, WaitTimesOutAndEndStopsTheWholeGroup) {
  // The child starts a grandchild; ending the child must end both.
  auto p = Start({"sh", "-c", "sleep 30 & echo $!; wait"});
  std::string out;
  char buf[64];
  while (out.find('\n') == std::string::npos) {
    EXPECT_EQ(p->waitForExit(50), Process::WaitResult::Timeout);
    while (int n = p->readOutput(buf, sizeof buf)) out.append(buf, static_cast<size_t>(n));
  }
  pid_t grandchild = std::stoi(out);
  EXPECT_EQ(platform::LiveChildCount(), 1);
  p->end(1000);
  EXPECT_EQ(p->waitForExit(0), Process::WaitResult::Exited);
  EXPECT_EQ(platform::LiveChildCount(), 0);
  for (int i = 0; i < 100 && kill(grandchild, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_NE(kill(grandchild, 0), 0);
}

// A grandchild that ignores SIGTERM outlives its parent, which dies of it:
// end() still kills it, signalling the group while the dead leader is not yet
// reaped (its id, and the group's, cannot have been given to another
// process), and reaps the leader only then.
TEST(ProcessTest, EndKillsWhatIgnoresTermAfterTheLeaderDied) {
  auto p = Start({"sh", "-c", "trap '' TERM; sleep 30 & trap - TERM; echo $!; wait"});
  std::string out;
  char buf[64];
  while (out.find('\n') == std::string::npos) {
    ASSERT_NE(p->waitForEvent(-1), Process::WaitResult::Exited) << out;
    while (int n = p->readOutput(buf, sizeof buf)) out.append(buf, static_cast<size_t>(n));
  }
  pid_t grandchild = std::stoi(out);
  p->end(10000);
  EXPECT_EQ(p->waitForExit(0), Process::WaitResult::Exited);
  EXPECT_TRUE(p->exitStatus().signaled);
  EXPECT_EQ(p->exitStatus().signal, SIGTERM);  // the leader ended by the first signal
  EXPECT_EQ(platform::LiveChildCount(), 0);
  // Gone, or a zombie waiting for whoever adopted it.
  auto gone = [&] {
    std::string stat = testing_support::ReadFile("/proc/" + std::to_string(grandchild) + "/stat");
    size_t close = stat.rfind(')');
    return stat.empty() || (close != std::string::npos && stat.compare(close, 3, ") Z") == 0);
  };
  for (int i = 0; i < 250 && !gone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(gone());
}

// The worker's only wait: without a time limit every wait below must end by
// itself, for the reason named, or the test hangs.
TEST(ProcessTest, WaitForEventWakesForOutputAnInterruptAndTheEnd) {
  char buf[64];
  auto p = Start({"sh", "-c", "echo one; exec sleep 30"});
  EXPECT_EQ(p->waitForEvent(-1), Process::WaitResult::Output);
  std::string out;
  while (int n = p->readOutput(buf, sizeof buf)) out.append(buf, static_cast<size_t>(n));
  EXPECT_EQ(out, "one\n");
  std::thread other([&] { p->interrupt(); });
  EXPECT_EQ(p->waitForEvent(-1), Process::WaitResult::Interrupted);
  other.join();
  p->end(0);

  // What a process prints just before it ends is still there after Exited;
  // a pipe closed early is not reported as output over and over.
  for (const char* script : {"printf last", "exec >/dev/null 2>&1; sleep 0.2"}) {
    auto q = Start({"sh", "-c", script});
    std::string text;
    int waits = 0;
    for (Process::WaitResult r = Process::WaitResult::Timeout; r != Process::WaitResult::Exited; ++waits) {
      r = q->waitForEvent(-1);
      ASSERT_NE(r, Process::WaitResult::Failed);
      while (int n = q->readOutput(buf, sizeof buf)) text.append(buf, static_cast<size_t>(n));
    }
    EXPECT_EQ(text, std::string(script).rfind("printf", 0) == 0 ? "last" : "") << script;
    EXPECT_LE(waits, 3) << script;
  }
}

TEST(ProcessTest, KillAllChildrenEndsEveryLiveChild) {
  auto a = Start({"sleep", "30"});
  auto b = Start({"sleep", "30"});
  EXPECT_EQ(platform::LiveChildCount(), 2);
  platform::KillAllChildren();
  RunToEnd(*a);
  RunToEnd(*b);
  EXPECT_EQ(a->exitStatus().signal, SIGKILL);
  EXPECT_EQ(b->exitStatus().signal, SIGKILL);
  EXPECT_EQ(platform::LiveChildCount(), 0);
}

}  // namespace
