// MyOneInstance within one process: the real shared objects, the receiving
// instance's loop pumped by hand, the handing-over start on a thread of its
// own (it waits for the receiver's answer, as a second process would).
#include "core/Messages.h"
#include "platform/InstanceBlock.h"
#include "platform/SharedBlock.h"
#include "platform/SharedNames.h"
#include "platform/SharedSemaphore.h"
#include "platform/fakes/FakeEventLoop.h"
#include "ui/MyOneInstance.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::SharedSemaphore;
using Start = MyOneInstance::Start;

class OneInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    options.tag = "ut" + std::to_string(::getpid());
    TearDown();
  }
  void TearDown() override {
    platform::SharedBlock::remove(name("Norvale-SHARED"));
    SharedSemaphore::remove(name("Norvale-SEM"));
    SharedSemaphore::remove(name("Norvale-NOTIFY"));
  }
  std::string name(const char* base) const { return platform::PerUserObjectName(base, options.tag); }

  int turnCount() const {
    auto turn = SharedSemaphore::openExisting(name("Norvale-SEM"), nullptr);
    return turn ? turn->value() : -1;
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

  EXPECT_EQ(received, (std::vector<std::vector<std::string>>{{"/v/a b.mp4", "/v/\xC3\xA9t\xC3\xA9.mkv"}, {}}));
  EXPECT_EQ(activations, 2);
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
// queued, so later starts keep them, also one caught in mid hand-off.
TEST_F(OneInstanceTest, ClosingInstanceLetsLaterStartsKeepTheirFiles) {
  MyOneInstance first(firstLoop, {}, options);
  std::vector<std::vector<std::string>> received;
  first.OnInstanceStarted = [&](const std::vector<std::string>& list) { received.push_back(list); };

  std::unique_ptr<MyOneInstance> caught;
  std::thread starter(
      [&] { caught = std::make_unique<MyOneInstance>(laterLoop, std::vector<std::string>{"/v/a.mp4"}, options); });
  auto notified = [&] {
    for (const auto& m : firstLoop.pending())
      if (m.msg == UM_INSTANCE_HANDOFF) return true;
    return false;
  };
  for (int i = 0; i < 5000 && !notified(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(notified());
  first.stopReceiving();
  firstLoop.deliverAll();
  starter.join();
  EXPECT_FALSE(caught->handedOver());
  EXPECT_TRUE(received.empty());
  caught.reset();

  platform::FakeEventLoop nextLoop;
  MyOneInstance next(nextLoop, {"/v/b.mp4"}, options);
  EXPECT_EQ(next.start(), Start::First);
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

TEST_F(OneInstanceTest, ObjectsOfAnotherUserAreNeverUsed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give an object to another user";
  constexpr uid_t kOther = 65534;

  // A block planted by someone else: refused, so nothing is read from or written to it.
  int fd = ::shm_open(name("Norvale-SHARED").c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::fchown(fd, kOther, kOther), 0);
  ASSERT_EQ(::fchmod(fd, 0666), 0);
  ::close(fd);
  {
    MyOneInstance planted(firstLoop, {"/v/a.mp4"}, options);
    EXPECT_EQ(planted.start(), Start::StandAlone);
  }
  TearDown();

  // A notification semaphore swapped for someone else's: the later start does
  // not announce into it and runs its own window instead.
  MyOneInstance first(firstLoop, {}, options);
  ASSERT_EQ(first.start(), Start::First);
  std::string notifyPath = SharedSemaphore::pathOf(name("Norvale-NOTIFY"));
  ASSERT_EQ(::chown(notifyPath.c_str(), kOther, kOther), 0);
  MyOneInstance later(laterLoop, {"/v/b.mp4"}, options);
  EXPECT_EQ(later.start(), Start::TookOver);
  EXPECT_EQ(firstLoop.deliverAll(), 0);
}

}  // namespace
