/*
 * Checks how the window side takes a hand-off: the paths are stored and one
 * UM_NEW_INSTANCE_STARTED message is posted, and only when the loop delivers it does the handler
 * queue each path. Each test reads its own debug log to compare the exact trace. A fake loop
 * exposes what was posted without running it. The last test runs a second hand-off from inside the
 * queueing callback, as a nested loop would.
 */
#include "core/Configuration.h"
#include "core/DebugLog.h"
#include "core/Messages.h"
#include "platform/fakes/FakeEventLoop.h"
#include "tests/support/TestSupport.h"
#include "ui/InstanceHandoffReceiver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The messages of the log, without time and thread.
std::vector<std::string> LoggedMessages() {
  std::istringstream in(testing_support::ReadFile(Config().prefs.debugLogFile));
  std::vector<std::string> messages;
  // The first ": " ends the time-and-thread prefix, so any ": " inside a message is kept.
  for (std::string line; std::getline(in, line);) messages.push_back(line.substr(line.find(": ") + 2));
  return messages;
}

class OneInstanceReceiverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old log is removed so each test reads only its own lines; the mask enables the general
    // category the receiver logs under, and TearDown turns logging off again.
    std::filesystem::create_directories(Config().prefs.debugLogFolder);
    std::filesystem::remove(Config().prefs.debugLogFile);
    Config().prefs.debugMask = LOG_GENERAL;
  }
  void TearDown() override { Config().prefs.debugMask = 0; }

  platform::FakeEventLoop window;
  std::vector<std::string> queued;
  // Declared after window and queued, so both exist when the receiver is built from them.
  InstanceHandoffReceiver receiver{window, [this](const std::string& path) { queued.push_back(path); }};
};

TEST_F(OneInstanceReceiverTest, HandedOverPathsAreQueuedFromTheWindowsLoopInOrder) {
  receiver.OneInstance1InstanceStarted({"/v/b.mp4", "/v/a [1].mkv"});
  EXPECT_EQ(receiver.pendingParams(), (std::vector<std::string>{"/v/b.mp4", "/v/a [1].mkv"}));
  EXPECT_TRUE(queued.empty()) << "queued inside the hand-off";
  ASSERT_EQ(window.pending().size(), 1u);
  EXPECT_EQ(window.pending()[0].msg, UM_NEW_INSTANCE_STARTED);
  EXPECT_EQ(window.pending()[0].wParam, 0);
  EXPECT_EQ(window.pending()[0].lParam, 0);

  receiver.NewInstanceStartedHandler();
  EXPECT_EQ(queued, (std::vector<std::string>{"/v/b.mp4", "/v/a [1].mkv"}));
  // Queueing reads the stored list but does not clear it; only a later non-empty hand-off replaces
  // it.
  EXPECT_EQ(receiver.pendingParams().size(), 2u) << "entries stay until the next hand-off";

  EXPECT_EQ(LoggedMessages(), (std::vector<std::string>{
                                  "TFormMain::OneInstance1InstanceStarted BEGIN",
                                  "TFormMain::OneInstance1InstanceStarted: params->Count=2",
                                  "TFormMain::OneInstance1InstanceStarted: params[0]=[/v/b.mp4]",
                                  "TFormMain::OneInstance1InstanceStarted: params[1]=[/v/a [1].mkv]",
                                  "TFormMain::OneInstance1InstanceStarted: Handle shell extension use of already "
                                  "running instance",
                                  "TFormMain::OneInstance1InstanceStarted END",
                                  "TFormMain::NewInstanceStartedHandler: BEGIN",
                                  "TFormMain::NewInstanceStartedHandler: END",
                              }));
}

TEST_F(OneInstanceReceiverTest, EmptyHandOffOnlyLogs) {
  // A first list is stored, then its message and log are dropped, so only the empty hand-off's
  // effects remain.
  receiver.OneInstance1InstanceStarted({"/v/kept.mp4"});
  window.clearPosted();
  window.deliverAll();
  std::filesystem::remove(Config().prefs.debugLogFile);

  receiver.OneInstance1InstanceStarted({});
  EXPECT_TRUE(window.posted().empty());
  EXPECT_EQ(receiver.pendingParams(), std::vector<std::string>{"/v/kept.mp4"});
  EXPECT_EQ(LoggedMessages(), (std::vector<std::string>{
                                  "TFormMain::OneInstance1InstanceStarted BEGIN",
                                  "TFormMain::OneInstance1InstanceStarted: params->Count=0",
                                  "TFormMain::OneInstance1InstanceStarted END",
                              }));
}

TEST_F(OneInstanceReceiverTest, HandOffDuringQueueingDoesNotChangeTheRunningList) {
  // A warning box while a file is queued runs a nested loop, which may deliver
  // the next hand-off right there.
  InstanceHandoffReceiver* self = nullptr;
  // self is filled in after construction because the callback must call back into the receiver it
  // belongs to.
  InstanceHandoffReceiver nested(window, [&](const std::string& path) {
    queued.push_back(path);
    if (path == "/v/1.mp4") self->OneInstance1InstanceStarted({"/v/late.mp4"});
  });
  self = &nested;

  nested.OneInstance1InstanceStarted({"/v/1.mp4", "/v/2.mp4", "/v/3.mp4"});
  window.clearPosted();
  nested.NewInstanceStartedHandler();
  EXPECT_EQ(queued, (std::vector<std::string>{"/v/1.mp4", "/v/2.mp4", "/v/3.mp4"}));
  // The handler queued only the three paths it started with; the nested hand-off replaced the
  // stored list and posted one new message, which a second handler run takes.
  EXPECT_EQ(nested.pendingParams(), std::vector<std::string>{"/v/late.mp4"});
  ASSERT_EQ(window.posted().size(), 1u);

  queued.clear();
  nested.NewInstanceStartedHandler();
  EXPECT_EQ(queued, std::vector<std::string>{"/v/late.mp4"});
}

}  // namespace
