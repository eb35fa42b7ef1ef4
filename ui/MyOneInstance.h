#pragma once

#include "platform/EventLoop.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace platform {
class SharedBlock;
class SharedSemaphore;
}  // namespace platform

struct OneInstanceOptions {
  // Appended to the shared objects' names. Tests give each run a tag of its
  // own, so they never meet each other or a Norvale the user is running.
  std::string tag;
  // The desktop session whose starts meet (platform::SessionIdOf); empty:
  // the session of this process, from its environment.
  std::string session;
  // The limit of each of the hand-off's waits for the running instance.
  int waitMs = 10000;
};

// Lets one instance of Norvale per desktop session run the window: a later
// start of the same session hands its file arguments to that instance and
// ends. The objects it shares with those starts (mode 0600; the names carry
// the user id and the session, platform/SharedNames.h):
//   "/Norvale-SHARED-<uid>-<session>"  the 3008-byte block
//                            (platform/InstanceBlock.h); byte 0 of it is
//                            locked while a start decides, and byte <pid> by
//                            the receiving instance for its life
//   "/Norvale-SEM-<uid>-<session>"     the turn: 1 while no hand-off is in progress
//   "/Norvale-NOTIFY-<uid>-<session>"  posted by a start that has filled the
//                            block; a thread of the receiving instance waits on it
// When one of these names holds something that is not this user's alone,
// every start of the session moves on to the next set of names ("-2", "-3",
// ...), so another user cannot stop the hand-off by taking a name first.
// A start that finds no live receiving instance becomes it at once, so one
// that follows a crash takes over without waiting.
//
// A start with more than ten files hands them over in rounds of ten, keeping
// the turn from the first round to the last; the receiving instance passes
// them on as one list. A start with a file whose path does not fit a slot
// (more than 299 bytes) hands nothing over and keeps all its files in a
// window of its own (StandAlone): a path is never cut.
//
// Headless runs never create this object: several may convert side by side.
class MyOneInstance {
 public:
  enum class Start {
    StandAlone,  // no usable shared objects, or a path too long to hand over: no hand-off either way
    First,       // no other instance was running: this one receives hand-offs
    TookOver,    // the running instance did not answer in time: this one receives them now
    HandedOver,  // the arguments went to the running instance: end without a window
  };

  // Makes the whole start-up decision before it returns; in a later start
  // that includes the hand-off. receiverLoop is a loop of the user-interface
  // thread reserved for this object: the hand-off arrives there as
  // UM_INSTANCE_HANDOFF. args are the file arguments, without the program.
  MyOneInstance(platform::EventLoop& receiverLoop, std::vector<std::string> args, OneInstanceOptions options = {});
  ~MyOneInstance();
  MyOneInstance(const MyOneInstance&) = delete;
  MyOneInstance& operator=(const MyOneInstance&) = delete;

  Start start() const { return start_; }
  // "stand-alone", "first", "took-over" or "handed-over", for logs.
  static const char* StartName(Start start);
  // True when the arguments went to the running instance: the caller then
  // skips its own initialisation, shows no window and ends with status 0.
  bool handedOver() const { return start_ == Start::HandedOver; }

  // The window is closing: from now on a later start runs a window of its
  // own with its files, instead of handing them to this instance, whose loop
  // is about to end and would never queue them. A start caught in the middle
  // of a hand-off notices and decides afresh. User-interface thread only.
  void stopReceiving();

  // Both run on the user-interface thread, activation first, once per start
  // that handed over, with every file of that start, in order. Set them
  // before the loop runs. The list is only valid during the call.
  std::function<void(const std::vector<std::string>&)> OnInstanceStarted;
  std::function<void()> OnActivate;  // restore the window and bring it to the front

 private:
  enum class WaitOutcome { Acquired, TargetChanged, NoAnswer };
  enum class HandOffOutcome { Done, NotSent, TargetChanged, NoAnswer };
  class StartupLock;
  struct Names {
    std::string block, turn, notify;
  };

  bool openObjects();
  void decide();
  HandOffOutcome handOff(int32_t target, platform::SharedSemaphore& turn, platform::SharedSemaphore& notify);
  WaitOutcome waitForTurn(int32_t target, platform::SharedSemaphore& turn);
  void becomeFirst(Start how);
  bool isAlive(int32_t pid) const;
  void listen();
  void receive(platform::Message& message);
  void takeRound(std::vector<std::string> args, size_t following);
  void notify(const std::vector<std::string>& list);

  platform::EventLoop& loop_;
  const std::vector<std::string> args_;
  const OneInstanceOptions options_;
  const int32_t pid_;
  Start start_ = Start::StandAlone;
  Names names_;
  std::unique_ptr<platform::SharedBlock> block_;
  // Only in the instance that receives hand-offs.
  std::unique_ptr<platform::SharedSemaphore> turn_;
  std::unique_ptr<platform::SharedSemaphore> notify_;
  std::thread listener_;
  std::atomic<bool> stopping_{false};
  bool receiving_ = false;
  // The rounds of a hand-off read so far, and how many arguments its last
  // round announced for later ones. User-interface thread only.
  std::vector<std::string> arriving_;
  size_t announced_ = 0;
};
