// MyOneInstance within one process: the real shared objects, the receiving
// instance's loop pumped by hand, the handing-over start on a thread of its
// own (it waits for the receiver's answer, as a second process would).
#include "core/Configuration.h"
#include "core/DebugLog.h"
#include "core/Messages.h"
#include "platform/InstanceBlock.h"
#include "platform/SharedBlock.h"
#include "platform/SharedNames.h"
#include "platform/SharedSemaphore.h"
#include "platform/fakes/FakeEventLoop.h"
#include "ui/MyOneInstance.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::SharedSemaphore;
using Start = MyOneInstance::Start;

// Every shared object a test made: they all end in "-<tag>".
void RemoveObjectsTagged(const std::string& tag) {
  for (const auto& entry : std::filesystem::directory_iterator("/dev/shm"))
    if (entry.path().filename().string().ends_with("-" + tag)) std::filesystem::remove(entry.path());
}

// How many lines of the log hold `text`.
int LogLinesWith(const std::string& text) {
  std::ifstream in(Config().prefs.debugLogFile);
  int n = 0;
  for (std::string line; std::getline(in, line);) n += line.find(text) != std::string::npos;
  return n;
}

class OneInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    options.tag = "ut" + std::to_string(::getpid());
    options.session = platform::SessionIdOf("/run/user/test", "", ":0");
    RemoveObjectsTagged(options.tag);
  }
  void TearDown() override { RemoveObjectsTagged(options.tag); }
  std::string name(const char* base, int set = 1) const {
    return platform::SessionObjectName(base, options.session, set, options.tag);
  }

  int turnCount(int set = 1) const {
    auto turn = SharedSemaphore::openExisting(name("Norvale-SEM", set), nullptr);
    return turn ? turn->value() : -1;
  }

  // Waits (for the starter thread) until the receiving instance has been told
  // of a round; false when none came.
  static bool WaitForNotification(platform::FakeEventLoop& loop) {
    auto notified = [&] {
      for (const auto& m : loop.pending())
        if (m.msg == UM_INSTANCE_HANDOFF) return true;
      return false;
    };
    // A deadline, not a count of naps: on a machine busy with other tests a
    // nap of 1 ms can last far longer.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!notified() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return notified();
  }

  // A later start, made on its own thread while this thread delivers the
  // receiving instance's messages until that start has decided.
  std::unique_ptr<MyOneInstance> startWhileReceiving(platform::FakeEventLoop& receiverLoop,
                                                     std::vector<std::string> args) {
    std::unique_ptr<MyOneInstance> later;
    std::atomic<bool> decided{false};
    std::thread starter([&] {
      later = std::make_unique<MyOneInstance>(laterLoop, args, options);
      decided = true;
    });
    while (!decided) {
      receiverLoop.deliverAll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    starter.join();
    receiverLoop.deliverAll();
    return later;
  }

  OneInstanceOptions options;
  platform::FakeEventLoop firstLoop;
  platform::FakeEventLoop laterLoop;
};

std::vector<std::string> Numbered(int n) {
  std::vector<std::string> args;
  for (int i = 1; i <= n; ++i) args.push_back("/v/clip " + std::to_string(i) + ".mp4");
  return args;
}

TEST_F(OneInstanceTest, LaterStartsHandTheirArgumentsToTheFirst) {
  MyOneInstance first(firstLoop, {"/v/own.mp4"}, options);
  ASSERT_EQ(first.start(), Start::First);
  EXPECT_FALSE(first.handedOver());
  EXPECT_EQ(turnCount(), 1);
  std::vector<std::vector<std::string>> received;
  int activations = 0;
  first.OnActivate = [&] { ++activations; };
  first.OnInstanceStarted = [&](const std::vector<std::string>& list) {
    EXPECT_EQ(activations, static_cast<int>(received.size()) + 1) << "activation comes first";
    received.push_back(list);
  };

  auto second = startWhileReceiving(firstLoop, {"/v/a b.mp4", "/v/\xC3\xA9t\xC3\xA9.mkv"});
  EXPECT_EQ(second->start(), Start::HandedOver);
  EXPECT_TRUE(second->handedOver());
  EXPECT_EQ(turnCount(), 1);

  auto third = startWhileReceiving(firstLoop, {});
  EXPECT_TRUE(third->handedOver());
  EXPECT_EQ(turnCount(), 1);

  // Three rounds in the block, one list and one activation in the window.
  auto fourth = startWhileReceiving(firstLoop, Numbered(25));
  EXPECT_TRUE(fourth->handedOver());
  EXPECT_EQ(turnCount(), 1);

  EXPECT_EQ(received,
            (std::vector<std::vector<std::string>>{{"/v/a b.mp4", "/v/\xC3\xA9t\xC3\xA9.mkv"}, {}, Numbered(25)}));
  EXPECT_EQ(activations, 3);
}

TEST_F(OneInstanceTest, StartAfterTheFirstHasGoneIsFirstAtOnce) {
  { MyOneInstance gone(firstLoop, {}, options); }
  // "First", not "TookOver": it saw that nobody receives instead of waiting.
  options.waitMs = 20000;
  MyOneInstance next(laterLoop, {"/v/x.mp4"}, options);
  EXPECT_EQ(next.start(), Start::First);
  EXPECT_EQ(turnCount(), 1);
}

// A closing window stops receiving: files handed over then would never be
// queued, so later starts keep them, also one caught in mid hand-off, and
// also one caught between two rounds (the window queues none of its files,
// the start all of them).
TEST_F(OneInstanceTest, ClosingInstanceLetsLaterStartsKeepTheirFiles) {
  for (int roundsRead : {0, 1}) {
    SCOPED_TRACE("rounds read before closing: " + std::to_string(roundsRead));
    TearDown();
    platform::FakeEventLoop receiverLoop;
    MyOneInstance first(receiverLoop, {}, options);
    ASSERT_EQ(first.start(), Start::First);
    std::vector<std::vector<std::string>> received;
    first.OnInstanceStarted = [&](const std::vector<std::string>& list) { received.push_back(list); };

    std::unique_ptr<MyOneInstance> caught;
    std::thread starter([&] { caught = std::make_unique<MyOneInstance>(laterLoop, Numbered(12), options); });
    // One notification at a time: the round given back here lets the start
    // post its next one at once, which deliverAll() would deliver as well.
    for (int i = 0; i < roundsRead; ++i) {
      ASSERT_TRUE(WaitForNotification(receiverLoop));
      ASSERT_TRUE(receiverLoop.deliverOne());
    }
    ASSERT_TRUE(WaitForNotification(receiverLoop));
    first.stopReceiving();
    receiverLoop.deliverAll();
    starter.join();
    EXPECT_FALSE(caught->handedOver());
    EXPECT_TRUE(received.empty());
    caught.reset();

    platform::FakeEventLoop nextLoop;
    MyOneInstance next(nextLoop, {"/v/b.mp4"}, options);
    EXPECT_EQ(next.start(), Start::First);
  }
}

// A start that ends after its first round (the turn was given back, it never
// took it) leaves ten of its files with the window; the next hand-off does
// not swallow them.
TEST_F(OneInstanceTest, HandOffThatEndedEarlyIsStillQueued) {
  MyOneInstance first(firstLoop, {}, options);
  std::vector<std::vector<std::string>> received;
  first.OnInstanceStarted = [&](const std::vector<std::string>& list) { received.push_back(list); };

  auto block = platform::SharedBlock::open(name("Norvale-SHARED"), platform::InstanceBlock::kSize, nullptr);
  auto turn = SharedSemaphore::openExisting(name("Norvale-SEM"), nullptr);
  auto notify = SharedSemaphore::openExisting(name("Norvale-NOTIFY"), nullptr);
  ASSERT_TRUE(block && turn && notify);
  ASSERT_EQ(turn->wait(0), SharedSemaphore::WaitResult::Signalled);
  platform::InstanceBlock(block->data()).writeRound(Numbered(12), 0);
  notify->post();
  ASSERT_TRUE(WaitForNotification(firstLoop));
  firstLoop.deliverAll();
  EXPECT_TRUE(received.empty()) << "two files were still to come";
  EXPECT_EQ(turnCount(), 1);

  auto later = startWhileReceiving(firstLoop, {"/v/x.mp4", "/v/y.mp4", "/v/z.mp4"});
  EXPECT_TRUE(later->handedOver());
  const auto firstTen = Numbered(10);
  EXPECT_EQ(received, (std::vector<std::vector<std::string>>{firstTen, {"/v/x.mp4", "/v/y.mp4", "/v/z.mp4"}}));
}

TEST_F(OneInstanceTest, TurnIsGivenBackWhateverTheWindowDoes) {
  MyOneInstance first(firstLoop, {}, options);
  first.OnInstanceStarted = [](const std::vector<std::string>&) { throw std::runtime_error("window failed"); };
  first.OnActivate = [] { throw std::runtime_error("cannot raise"); };

  auto second = startWhileReceiving(firstLoop, {"/v/a.mp4"});
  EXPECT_TRUE(second->handedOver()) << "the receiver gave the turn back despite the failure";
  EXPECT_EQ(turnCount(), 1);

  // A notification nobody sent must not let two starts in at once.
  firstLoop.post(UM_INSTANCE_HANDOFF, 0, 0);
  firstLoop.deliverAll();
  EXPECT_EQ(turnCount(), 1);
}

TEST_F(OneInstanceTest, WithoutUsableObjectsEveryStartRunsOnItsOwn) {
  OneInstanceOptions broken = options;
  broken.tag = "no/such";
  MyOneInstance alone(firstLoop, {"/v/a.mp4"}, broken);
  EXPECT_EQ(alone.start(), Start::StandAlone);
  EXPECT_FALSE(alone.handedOver());
}

// Anyone can create a name in /dev/shm first. Whatever sits under the first
// set of names, the starts of the session use the next set and still meet;
// the log names what was skipped, once per start.
TEST_F(OneInstanceTest, NamesTakenByOthersAreSkipped) {
  constexpr uid_t kOther = 65534;
  const bool root = ::geteuid() == 0;
  auto plantBlock = [&](mode_t mode, uid_t owner) {
    const std::string path = platform::SharedBlock::pathOf(name("Norvale-SHARED"));
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::fchmod(fd, mode), 0);
    if (owner != ::geteuid()) {
      ASSERT_EQ(::fchown(fd, owner, owner), 0);
    }
    ::close(fd);
  };
  auto plantSemaphore = [&](const char* base, mode_t mode, uid_t owner) {
    sem_t* sem = ::sem_open(name(base).c_str(), O_CREAT | O_EXCL, 0600, 1);
    ASSERT_NE(sem, SEM_FAILED);
    ::sem_close(sem);
    const std::string path = SharedSemaphore::pathOf(name(base));
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    if (owner != ::geteuid()) {
      ASSERT_EQ(::chown(path.c_str(), owner, owner), 0);
    }
  };
  struct Case {
    const char* what;
    bool needsRoot;
    std::string planted;  // the name the log must mention
    std::function<void()> plant;
  };
  const std::vector<Case> cases = {
      {"block of another user", true, name("Norvale-SHARED"), [&] { plantBlock(0600, kOther); }},
      {"block others may open", false, name("Norvale-SHARED"), [&] { plantBlock(0644, ::geteuid()); }},
      {"block name is a link", false, name("Norvale-SHARED"),
       [&] {
         ASSERT_EQ(::symlink("/etc/hostname", platform::SharedBlock::pathOf(name("Norvale-SHARED")).c_str()), 0);
       }},
      {"turn of another user", true, name("Norvale-SEM"), [&] { plantSemaphore("Norvale-SEM", 0600, kOther); }},
      {"notification others may open", false, name("Norvale-NOTIFY"),
       [&] { plantSemaphore("Norvale-NOTIFY", 0666, ::geteuid()); }},
  };

  std::filesystem::create_directories(Config().prefs.debugLogFolder);
  Config().prefs.debugMask = LOG_GENERAL;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && !root) continue;
    TearDown();
    std::filesystem::remove(Config().prefs.debugLogFile);
    c.plant();

    platform::FakeEventLoop receiverLoop;
    MyOneInstance first(receiverLoop, {"/v/own.mp4"}, options);
    EXPECT_EQ(first.start(), Start::First);
    EXPECT_EQ(turnCount(2), 1) << "the second set of names is in use";
    std::vector<std::string> received;
    first.OnInstanceStarted = [&](const std::vector<std::string>& list) { received = list; };
    auto later = startWhileReceiving(receiverLoop, {"/v/a.mp4"});
    EXPECT_TRUE(later->handedOver()) << "two starts of the session still meet";
    EXPECT_EQ(received, std::vector<std::string>{"/v/a.mp4"});
    EXPECT_EQ(LogLinesWith(c.planted + " "), 2) << "once by each start";
  }
  Config().prefs.debugMask = 0;
}

TEST_F(OneInstanceTest, SemaphoreSwappedWhileRunningIsNotUsed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give an object to another user";
  constexpr uid_t kOther = 65534;
  MyOneInstance first(firstLoop, {}, options);
  ASSERT_EQ(first.start(), Start::First);
  std::string notifyPath = SharedSemaphore::pathOf(name("Norvale-NOTIFY"));
  ASSERT_EQ(::chown(notifyPath.c_str(), kOther, kOther), 0);
  // The later start does not announce into it and runs its own window instead.
  MyOneInstance later(laterLoop, {"/v/b.mp4"}, options);
  EXPECT_EQ(later.start(), Start::First);
  EXPECT_FALSE(later.handedOver());
  EXPECT_EQ(firstLoop.deliverAll(), 0);
}

}  // namespace
