// The hand-off between real processes: each start is the driver program
// (OneInstanceDriver.cpp), which decides exactly as Norvale does and reports
// what it does line by line.
#include "platform/Process.h"
#include "platform/SharedBlock.h"
#include "platform/SharedNames.h"
#include "platform/SharedSemaphore.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::SharedSemaphore;

// One start of the driver. Reading waits for the process, not for a time: the
// guard only turns a hang into a failure instead of a stuck test run.
class Driver {
 public:
  explicit Driver(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {ONEINSTANCE_DRIVER};
    argv.insert(argv.end(), args.begin(), args.end());
    process_ = platform::GetProcessFactory().create();
    std::string error;
    started_ = process_->start(argv, &error);
    EXPECT_TRUE(started_) << error;
  }
  ~Driver() {
    if (started_) process_->end(0);
  }

  // The next line of output, "<ended>" when the process ended without one.
  std::string line() {
    auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      size_t nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
      }
      if (ended_) return "<ended>";
      if (std::chrono::steady_clock::now() > guard) return "<no answer>";
      pump();
    }
  }
  // Waits for the end; the exit code, or 128 + the signal.
  int finish() {
    auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ended_ && std::chrono::steady_clock::now() < guard) pump();
    if (!ended_) return -1;
    platform::ExitStatus s = process_->exitStatus();
    return s.exited ? s.code : 128 + s.signal;
  }
  // Everything not read yet (after finish()).
  std::string rest() { return std::exchange(buffer_, {}); }
  int pid() const { return process_->pid(); }

 private:
  void pump() {
    bool exited = process_->waitForExit(20) == platform::Process::WaitResult::Exited;
    char chunk[1024];
    while (int n = process_->readOutput(chunk, sizeof chunk)) buffer_.append(chunk, static_cast<size_t>(n));
    ended_ = exited;
  }

  std::unique_ptr<platform::Process> process_;
  bool started_ = false;
  bool ended_ = false;
  std::string buffer_;
};

using testing_support::ScopedEnv;

class OneInstanceProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tag_ = "pt" + std::to_string(::getpid());
    ::setenv("NORVALE_INSTANCE_TAG", tag_.c_str(), 1);
    ::unsetenv("NORVALE_INSTANCE_WAIT_MS");
    removeObjects();
  }
  void TearDown() override { removeObjects(); }

  // The names the drivers use: the session comes from the same environment.
  std::string name(const char* base) const {
    return platform::SessionObjectName(base, platform::CurrentSessionId(), set_, tag_);
  }
  // Every object of this test, of any session and set: they end in "-<tag>".
  void removeObjects() {
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm"))
      if (entry.path().filename().string().ends_with("-" + tag_)) std::filesystem::remove(entry.path());
  }
  int turnCount() const {
    auto turn = SharedSemaphore::openExisting(name("Norvale-SEM"), nullptr);
    return turn ? turn->value() : -1;
  }

  // A start that must hand over: it ends with status 0 and has no window.
  void handOver(const std::vector<std::string>& args) {
    Driver later(args);
    EXPECT_EQ(later.finish(), 0);
    EXPECT_EQ(later.rest(), "START handed-over\n");
    EXPECT_EQ(turnCount(), 1) << "the turn is free again after the hand-off";
  }

  // What a receiving instance reports for one hand-off.
  static std::vector<std::string> Arrival(const std::vector<std::string>& paths) {
    std::vector<std::string> lines = {"ACTIVATE", "BATCH " + std::to_string(paths.size())};
    for (const auto& p : paths) lines.push_back("ROW " + p);
    return lines;
  }
  static std::vector<std::string> Lines(Driver& d, size_t n) {
    std::vector<std::string> lines;
    while (lines.size() < n) lines.push_back(d.line());
    return lines;
  }
  // Ends a receiving instance the normal way: a handed-over "QUIT".
  static void Quit(Driver& first) {
    Driver quit({"QUIT"});
    EXPECT_EQ(quit.finish(), 0);
    EXPECT_EQ(Lines(first, 2), (std::vector<std::string>{"ACTIVATE", "BATCH 1"}));
    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(first.rest(), "");
  }

  std::string tag_;
  int set_ = 1;  // the set of names the starts are expected to use
};

TEST_F(OneInstanceProcessTest, SecondStartHandsTwoFilesOverInOrder) {
  std::string dir = testing_support::MakeTempDir("videos");
  std::string one = testing_support::WriteFile(dir + "holiday 2023.mp4", "x");
  std::string two = testing_support::WriteFile(dir + "concert-\xC3\xA9t\xC3\xA9.mkv", "y");

  Driver first({});
  ASSERT_EQ(first.line(), "START first");
  EXPECT_EQ(turnCount(), 1);

  handOver({one, two});
  EXPECT_EQ(Lines(first, 4), Arrival({one, two}));
  Quit(first);
}

TEST_F(OneInstanceProcessTest, EveryArgumentArrivesWholeAndInOrder) {
  Driver first({});
  ASSERT_EQ(first.line(), "START first");

  auto numbered = [](int n) {
    std::vector<std::string> paths;
    for (int i = 1; i <= n; ++i) paths.push_back("/videos/clip" + std::to_string(i) + ".mp4");
    return paths;
  };
  std::string longest = "/videos/" + std::string(287, 'L') + ".mp4";
  ASSERT_EQ(longest.size(), 299u);

  struct Case {
    const char* what;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {"twelve arguments: two rounds", numbered(12)},
      {"ten arguments: one full round", numbered(10)},
      {"twenty-five arguments: three rounds", numbered(25)},
      {"299 bytes, the most a slot holds", {longest}},
      // Only brings the window forward; the next case's lines follow at once.
      {"no arguments", {}},
      {"one more", {"/videos/last.mp4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    handOver(c.args);
    EXPECT_EQ(Lines(first, c.args.size() + 2), Arrival(c.args));
  }
  Quit(first);
}

// A path the block cannot carry is never cut (that would name another file):
// the start keeps all its files in a window of its own, and the running
// window gets none of them.
TEST_F(OneInstanceProcessTest, PathTooLongForTheBlockKeepsTheStartInItsOwnWindow) {
  Driver first({});
  ASSERT_EQ(first.line(), "START first");

  std::string deep = "/videos";
  while (deep.size() < 990) deep += "/" + std::string(40, 'd');
  deep = deep.substr(0, 991) + "/clip.mp4";
  ASSERT_EQ(deep.size(), 1000u);
  const std::vector<std::string> args = {"/videos/a.mp4", deep, "/videos/b.mp4"};
  {
    Driver own(args);
    EXPECT_EQ(own.line(), "START stand-alone");
    for (const std::string& path : args) EXPECT_EQ(own.line(), "OWN " + path);
    EXPECT_EQ(turnCount(), 1) << "the turn was never taken";
  }

  // The next hand-off's lines are the first the running window shows.
  handOver({"/videos/next.mp4"});
  EXPECT_EQ(Lines(first, 3), Arrival({"/videos/next.mp4"}));
  Quit(first);
}

TEST_F(OneInstanceProcessTest, StartsAtTheSameMomentMakeOneWindow) {
  // Nobody runs yet: one of them must become first, the others hand over to it.
  std::vector<std::unique_ptr<Driver>> starts;
  std::vector<std::string> files;
  for (int i = 0; i < 4; ++i) {
    files.push_back("/videos/part" + std::to_string(i) + ".mp4");
    starts.push_back(std::make_unique<Driver>(std::vector<std::string>{files.back()}));
  }
  Driver* first = nullptr;
  for (auto& s : starts) {
    std::string start = s->line();
    if (start == "START first") {
      EXPECT_EQ(first, nullptr) << "two starts became first";
      first = s.get();
    } else {
      EXPECT_EQ(start, "START handed-over");
      EXPECT_EQ(s->finish(), 0);
    }
  }
  ASSERT_NE(first, nullptr);

  std::vector<std::string> seen;
  for (const std::string& line : Lines(*first, 1 + 3 * 3)) {
    if (line.starts_with("OWN ") || line.starts_with("ROW ")) seen.push_back(line.substr(4));
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, files);
  EXPECT_EQ(turnCount(), 1);
  Quit(*first);
}

TEST_F(OneInstanceProcessTest, StartAfterACrashIsFirstAtOnce) {
  Driver first({});
  ASSERT_EQ(first.line(), "START first");
  ::kill(first.pid(), SIGKILL);
  EXPECT_EQ(first.finish(), 128 + SIGKILL);

  // "first", not "took-over": it never waited for the dead instance to answer.
  Driver next({"/videos/a.mp4"});
  EXPECT_EQ(next.line(), "START first");
  EXPECT_EQ(next.line(), "OWN /videos/a.mp4");

  handOver({"/videos/b.mp4"});
  EXPECT_EQ(Lines(next, 3), Arrival({"/videos/b.mp4"}));
  Quit(next);
}

TEST_F(OneInstanceProcessTest, HungFirstIsTakenOverAfterTheWait) {
  Driver first({});
  ASSERT_EQ(first.line(), "START first");
  ::kill(first.pid(), SIGSTOP);

  ::setenv("NORVALE_INSTANCE_WAIT_MS", "300", 1);
  Driver second({"/videos/a.mp4"});
  EXPECT_EQ(second.line(), "START took-over");
  EXPECT_EQ(second.line(), "OWN /videos/a.mp4");
  ::unsetenv("NORVALE_INSTANCE_WAIT_MS");

  // Later starts go to the instance that took over.
  handOver({"/videos/b.mp4"});
  EXPECT_EQ(Lines(second, 3), Arrival({"/videos/b.mp4"}));

  // The first, when it wakes, finds the block is no longer addressed to it.
  ::kill(first.pid(), SIGCONT);
  Quit(second);
  ::kill(first.pid(), SIGTERM);
  first.finish();
  EXPECT_EQ(first.rest().find("ROW"), std::string::npos);
}

TEST_F(OneInstanceProcessTest, SharedObjectsBelongToThisUserAlone) {
  // Even a start with a careless umask creates them for its user only.
  mode_t old = ::umask(0);
  Driver first({});
  ::umask(old);
  ASSERT_EQ(first.line(), "START first");

  const std::vector<std::string> paths = {platform::SharedBlock::pathOf(name("Norvale-SHARED")),
                                          SharedSemaphore::pathOf(name("Norvale-SEM")),
                                          SharedSemaphore::pathOf(name("Norvale-NOTIFY"))};
  for (const std::string& path : paths) {
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
    EXPECT_EQ(st.st_mode & 07777, 0600u) << path;
    EXPECT_EQ(st.st_uid, ::geteuid()) << path;
  }

  if (::geteuid() == 0) {
    // Another user can neither open the block nor the semaphores. (Names
    // first: they carry the user id, which changes in the child.)
    const std::string block = name("Norvale-SHARED"), turn = name("Norvale-SEM"), notify = name("Norvale-NOTIFY");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(90);
      int failures = 0;
      if (::shm_open(block.c_str(), O_RDONLY, 0) < 0 && errno == EACCES) ++failures;
      if (::sem_open(turn.c_str(), 0) == SEM_FAILED && errno == EACCES) ++failures;
      if (::sem_open(notify.c_str(), 0) == SEM_FAILED && errno == EACCES) ++failures;
      ::_exit(failures);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "objects refused to another user";
  }
  Quit(first);
}

// Two desktops of one user: each start belongs to the window of its own
// session, and a start in one never hands its files to the other.
TEST_F(OneInstanceProcessTest, SessionsStayApart) {
  const std::string runtimeA = testing_support::MakeTempDir("runtime-a");
  const std::string runtimeB = testing_support::MakeTempDir("runtime-b");
  ScopedEnv restore("XDG_RUNTIME_DIR", runtimeA);
  auto inSession = [](const std::string& runtime) { ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1); };

  Driver a({});
  ASSERT_EQ(a.line(), "START first");
  inSession(runtimeB);
  Driver b({"/videos/b-own.mp4"});
  ASSERT_EQ(b.line(), "START first") << "a start of another session is first there";
  EXPECT_EQ(b.line(), "OWN /videos/b-own.mp4");

  inSession(runtimeA);
  handOver({"/videos/for-a.mp4"});
  EXPECT_EQ(Lines(a, 3), Arrival({"/videos/for-a.mp4"}));
  inSession(runtimeB);
  handOver({"/videos/for-b.mp4"});
  EXPECT_EQ(Lines(b, 3), Arrival({"/videos/for-b.mp4"}));

  Quit(b);
  inSession(runtimeA);
  Quit(a);
}

// Someone else was first to create the block's name: the starts of the
// session use names of their own and still meet.
TEST_F(OneInstanceProcessTest, BlockNameTakenByAnotherUserDoesNotStopTheHandOff) {
  {
    const std::string path = platform::SharedBlock::pathOf(name("Norvale-SHARED"));
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0) << path;
    // Another owner where the test may give one away; otherwise a mode that
    // lets others in, which makes it just as unusable.
    if (::geteuid() == 0) {
      ASSERT_EQ(::fchown(fd, 65534, 65534), 0);
    } else {
      ASSERT_EQ(::fchmod(fd, 0644), 0);
    }
    ::close(fd);
  }

  Driver first({"/videos/own.mp4"});
  ASSERT_EQ(first.line(), "START first");
  EXPECT_EQ(first.line(), "OWN /videos/own.mp4");
  set_ = 2;
  handOver({"/videos/a.mp4", "/videos/b.mp4"});
  EXPECT_EQ(Lines(first, 4), Arrival({"/videos/a.mp4", "/videos/b.mp4"}));
  Quit(first);
}

}  // namespace
