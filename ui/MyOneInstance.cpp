#include "ui/MyOneInstance.h"

#include "core/DebugLog.h"
#include "core/Messages.h"
#include "platform/InstanceBlock.h"
#include "platform/SharedBlock.h"
#include "platform/SharedNames.h"
#include "platform/SharedSemaphore.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <iterator>
#include <utility>

using platform::InstanceBlock;
using platform::SharedSemaphore;

namespace {

constexpr const char* kBlockBase = "Norvale-SHARED";
constexpr const char* kTurnBase = "Norvale-SEM";
constexpr const char* kNotifyBase = "Norvale-NOTIFY";

// The byte of the block locked while a start decides; byte <pid> is the
// receiving instance's liveness lock (process ids are never 0).
constexpr int64_t kDecisionByte = 0;

// The waits look at the receiving instance this often, so a crash or a
// take-over by someone else is noticed long before the time limit.
constexpr long kSliceMs = 50;

// How many sets of names a start tries (platform/SharedNames.h) before it
// gives up the hand-off and runs on its own.
constexpr int kNameSets = 32;

// A new round starts only when the receiving instance died or was replaced
// while this start waited for it; more than a few in a row means something is
// badly wrong, and this start then simply runs its own window.
constexpr int kMaxRounds = 5;

std::string Describe(const std::string& name, const std::string& why) { return name + " " + why; }

}  // namespace

// Serialises the decision "is someone receiving?" with becoming the receiver,
// so two starts at the same moment cannot both become first. Only quick work
// happens under it; if a start that holds it hangs, the others go on without
// it once the wait limit has passed rather than never start.
class MyOneInstance::StartupLock {
 public:
  StartupLock(platform::SharedBlock& block, int waitMs) : block_(block) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (!(held_ = block_.tryLock(kDecisionByte)) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (!held_) DebugLog(LOG_GENERAL, "MyOneInstance::StartupLock: not free in time, deciding without it");
  }
  ~StartupLock() { release(); }
  void release() {
    if (held_) block_.unlock(kDecisionByte);
    held_ = false;
  }

 private:
  platform::SharedBlock& block_;
  bool held_ = false;
};

MyOneInstance::MyOneInstance(platform::EventLoop& receiverLoop, std::vector<std::string> args,
                             OneInstanceOptions options)
    : loop_(receiverLoop), args_(std::move(args)), options_(std::move(options)), pid_(::getpid()) {
  DebugLog(LOG_GENERAL, "MyOneInstance::MyOneInstance: BEGIN");
  loop_.setReceiver([this](platform::Message& message) { receive(message); });
  if (openObjects()) decide();
  DebugLog(LOG_GENERAL, "MyOneInstance::MyOneInstance: END (%s)", StartName(start_));
}

MyOneInstance::~MyOneInstance() {
  loop_.setReceiver(nullptr);
  if (listener_.joinable()) {
    stopping_ = true;
    notify_->post();
    listener_.join();
  }
  // Closing the block drops the liveness lock: a start waiting for this
  // instance notices at once and decides afresh.
}

bool MyOneInstance::openObjects() {
  const std::string session = options_.session.empty() ? platform::CurrentSessionId() : options_.session;
  for (int set = 1; set <= kNameSets; ++set) {
    Names names{platform::SessionObjectName(kBlockBase, session, set, options_.tag),
                platform::SessionObjectName(kTurnBase, session, set, options_.tag),
                platform::SessionObjectName(kNotifyBase, session, set, options_.tag)};
    std::string problem;
    bool notOurs = false;
    auto block = platform::SharedBlock::open(names.block, InstanceBlock::kSize, &problem, &notOurs);
    if (!block && !notOurs) {
      DebugLog(LOG_GENERAL, "MyOneInstance::openObjects: no shared block (%s), no hand-off", problem.c_str());
      return false;
    }
    if (block) {
      // Only looked at here: the instance that receives creates them afresh.
      for (const std::string& name : {names.turn, names.notify}) {
        std::string why;
        if (SharedSemaphore::inspect(name, &why) == platform::NameState::NotOurs) {
          problem = Describe(name, why);
          notOurs = true;
          break;
        }
      }
      if (!notOurs) {
        if (set > 1) DebugLog(LOG_GENERAL, "MyOneInstance::openObjects: using %s", names.block.c_str());
        block_ = std::move(block);
        names_ = std::move(names);
        return true;
      }
    }
    // Said once per start; every start of the session skips the same names.
    DebugLog(LOG_GENERAL, "MyOneInstance::openObjects: %s, not used", problem.c_str());
  }
  DebugLog(LOG_GENERAL, "MyOneInstance::openObjects: none of %d sets of names is usable, no hand-off", kNameSets);
  return false;
}

void MyOneInstance::decide() {
  int32_t unanswering = 0;
  for (int round = 0; round < kMaxRounds; ++round) {
    StartupLock lock(*block_, options_.waitMs);
    int32_t target = InstanceBlock(block_->data()).window();
    if (!isAlive(target)) {
      becomeFirst(Start::First);
      return;
    }
    if (target == unanswering) {
      becomeFirst(Start::TookOver);
      return;
    }
    // Opened under the lock, so they belong to the instance just found alive.
    std::string error;
    auto turn = SharedSemaphore::openExisting(names_.turn, &error);
    auto notify = turn ? SharedSemaphore::openExisting(names_.notify, &error) : nullptr;
    if (!turn || !notify) {
      DebugLog(LOG_GENERAL, "MyOneInstance::decide: instance %d cannot be reached (%s)", target, error.c_str());
      becomeFirst(Start::TookOver);
      return;
    }
    lock.release();
    DebugLog(LOG_GENERAL, "MyOneInstance::decide: handing over to instance %d", target);
    switch (handOff(target, *turn, *notify)) {
      case HandOffOutcome::Done:
        start_ = Start::HandedOver;
        return;
      case HandOffOutcome::NotSent:
        start_ = Start::StandAlone;
        return;
      case HandOffOutcome::NoAnswer:
        DebugLog(LOG_GENERAL, "MyOneInstance::decide: instance %d did not answer", target);
        unanswering = target;
        break;
      case HandOffOutcome::TargetChanged:
        DebugLog(LOG_GENERAL, "MyOneInstance::decide: instance %d ended or was replaced", target);
        break;
    }
  }
  StartupLock lock(*block_, options_.waitMs);
  becomeFirst(Start::TookOver);
}

MyOneInstance::HandOffOutcome MyOneInstance::handOff(int32_t target, SharedSemaphore& turn, SharedSemaphore& notify) {
  // A cut path would name another file, or none: such a start keeps all its
  // files together in a window of its own rather than split them.
  for (const std::string& arg : args_) {
    if (!InstanceBlock::fits(arg)) {
      DebugLog(LOG_GENERAL, "MyOneInstance::handOff: a path of %zu bytes does not fit the block (at most %zu): [%s]",
               arg.size(), InstanceBlock::kArgumentMax, arg.c_str());
      return HandOffOutcome::NotSent;
    }
  }
  auto toOutcome = [](WaitOutcome w) {
    return w == WaitOutcome::NoAnswer ? HandOffOutcome::NoAnswer : HandOffOutcome::TargetChanged;
  };
  WaitOutcome w = waitForTurn(target, turn);
  if (w != WaitOutcome::Acquired) return toOutcome(w);
  // The turn stays with this start from its first round to its last, so no
  // other start's rounds come in between.
  const size_t rounds = InstanceBlock::rounds(args_.size());
  for (size_t round = 0; round < rounds; ++round) {
    InstanceBlock(block_->data()).writeRound(args_, round * InstanceBlock::kSlots);
    notify.post();
    // The receiver gives the turn back once it has read the round.
    w = waitForTurn(target, turn);
    if (w != WaitOutcome::Acquired) return toOutcome(w);
  }
  turn.post();
  return HandOffOutcome::Done;
}

MyOneInstance::WaitOutcome MyOneInstance::waitForTurn(int32_t target, SharedSemaphore& turn) {
  using namespace std::chrono;
  auto deadline = steady_clock::now() + milliseconds(options_.waitMs);
  for (;;) {
    long left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
    SharedSemaphore::WaitResult r = turn.wait(static_cast<int>(std::clamp(left, 0L, kSliceMs)));
    if (r == SharedSemaphore::WaitResult::Signalled) return WaitOutcome::Acquired;
    if (r == SharedSemaphore::WaitResult::Failed || left <= 0) return WaitOutcome::NoAnswer;
    if (InstanceBlock(block_->data()).window() != target || !isAlive(target)) {
      // A receiver gives the turn back before it can end, so a release made
      // just before the change is still there to take.
      return turn.wait(0) == SharedSemaphore::WaitResult::Signalled ? WaitOutcome::Acquired
                                                                    : WaitOutcome::TargetChanged;
    }
  }
}

void MyOneInstance::becomeFirst(Start how) {
  start_ = how;
  try {
    block_->tryLock(pid_);
    // Fresh semaphores: whatever a crashed or hung predecessor left in the old
    // ones (a turn never given back, a stray notification) stays with it.
    std::string error;
    turn_ = SharedSemaphore::createFresh(names_.turn, 0, &error);
    if (turn_) notify_ = SharedSemaphore::createFresh(names_.notify, 0, &error);
    if (!turn_ || !notify_) {
      DebugLog(LOG_GENERAL, "MyOneInstance::becomeFirst: cannot receive hand-offs (%s)", error.c_str());
      turn_.reset();
      notify_.reset();
      return;
    }
    InstanceBlock(block_->data()).setWindow(pid_);
    receiving_ = true;
    listener_ = std::thread([this] { listen(); });
    turn_->post();
  } catch (const std::exception& e) {
    DebugLog(LOG_GENERAL, "MyOneInstance::becomeFirst: EXCEPTION %s", e.what());
  }
}

bool MyOneInstance::isAlive(int32_t pid) const { return pid > 0 && block_->lockedElsewhere(pid); }

void MyOneInstance::listen() {
  while (notify_->waitForever() == SharedSemaphore::WaitResult::Signalled && !stopping_)
    loop_.post(UM_INSTANCE_HANDOFF, 0, 0);
}

void MyOneInstance::stopReceiving() {
  if (!receiving_) return;
  receiving_ = false;
  StartupLock lock(*block_, options_.waitMs);
  InstanceBlock block(block_->data());
  if (block.window() == pid_) block.setWindow(0);
  block_->unlock(pid_);  // the liveness lock: waiting starts see this instance gone
  // A start caught between rounds keeps all its files, these included.
  arriving_.clear();
  DebugLog(LOG_GENERAL, "MyOneInstance::stopReceiving: no more hand-offs");
}

void MyOneInstance::receive(platform::Message& message) {
  // After stopReceiving the turn is not given back: the waiting start sees
  // this instance gone and keeps its files.
  if (message.msg != UM_INSTANCE_HANDOFF || !turn_ || !receiving_) return;
  DebugLog(LOG_GENERAL, "MyOneInstance::receive: BEGIN");
  InstanceBlock block(block_->data());
  if (block.window() == pid_) {
    InstanceBlock::Round round = block.readRound();
    takeRound(std::move(round.args), round.following);
  } else {
    // Another start took over while this instance did not answer; what is in
    // the block now is that start's business.
    DebugLog(LOG_GENERAL, "MyOneInstance::receive: instance %d receives now, ignored", block.window());
    arriving_.clear();
  }
  // Always given back, or the waiting start would take over after its wait.
  // Never above 1, so a stray notification cannot let two starts in at once.
  turn_->postUpToOne();
  DebugLog(LOG_GENERAL, "MyOneInstance::receive: END");
}

void MyOneInstance::takeRound(std::vector<std::string> args, size_t following) {
  if (!arriving_.empty() && args.size() + following != announced_) {
    // The start that sent the earlier rounds ended before its last one, and
    // this round begins another start's hand-off. What it sent is still what
    // the user asked for.
    DebugLog(LOG_GENERAL, "MyOneInstance::takeRound: a hand-off of %zu files ended early", arriving_.size());
    notify(std::exchange(arriving_, {}));
  }
  arriving_.insert(arriving_.end(), std::make_move_iterator(args.begin()), std::make_move_iterator(args.end()));
  announced_ = following;
  if (following == 0) notify(std::exchange(arriving_, {}));
}

void MyOneInstance::notify(const std::vector<std::string>& list) {
  if (OnActivate) {
    try {
      OnActivate();
    } catch (...) {
      DebugLog(LOG_GENERAL, "MyOneInstance::notify: EXCEPTION while activating");
    }
  }
  // The window's failure must not keep the turn from being given back.
  try {
    if (OnInstanceStarted) OnInstanceStarted(list);
  } catch (const std::exception& e) {
    DebugLog(LOG_GENERAL, "MyOneInstance::notify: EXCEPTION %s", e.what());
  } catch (...) {
    DebugLog(LOG_GENERAL, "MyOneInstance::notify: EXCEPTION");
  }
}

const char* MyOneInstance::StartName(Start start) {
  switch (start) {
    case Start::StandAlone:
      return "stand-alone";
    case Start::First:
      return "first";
    case Start::TookOver:
      return "took-over";
    case Start::HandedOver:
      return "handed-over";
  }
  return "?";
}
