/*
 * Implements a test event loop in which nothing happens on its own. post appends each message
 * under the mutex both to the pending queue and to a history that clearPosted alone empties;
 * deliverOne takes the oldest message and calls the receiver outside the lock. Timers add
 * themselves to the loop's list when created and remove themselves when destroyed; a loop
 * destroyed first clears their back pointers.
 */
#include "platform/fakes/FakeEventLoop.h"

#include <algorithm>

namespace platform {

FakeEventLoop::FakeEventLoop() = default;

FakeEventLoop::~FakeEventLoop() {
  // Timers that outlive the loop get a null loop, so their destructor no longer touches the list.
  for (FakeTimer* t : timers_) t->loop_ = nullptr;
}

FakeTimer::~FakeTimer() {
  if (!loop_) return;
  MutexLock lock(loop_->mutex_);
  auto& list = loop_->timers_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void FakeEventLoop::post(uint32_t msg, int32_t wParam, int32_t lParam) {
  Message m;
  m.msg = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  MutexLock lock(mutex_);
  pending_.push_back(m);
  posted_.push_back(m);
}

void FakeEventLoop::setReceiver(Receiver receiver) { receiver_ = std::move(receiver); }

std::unique_ptr<Timer> FakeEventLoop::createTimer() {
  auto timer = std::make_unique<FakeTimer>(this);
  MutexLock lock(mutex_);
  timers_.push_back(timer.get());
  return timer;
}

void FakeEventLoop::quit() { quitRequested_ = true; }

std::vector<Message> FakeEventLoop::pending() const {
  MutexLock lock(mutex_);
  return {pending_.begin(), pending_.end()};
}

std::vector<Message> FakeEventLoop::posted() const {
  MutexLock lock(mutex_);
  return posted_;
}

void FakeEventLoop::clearPosted() {
  MutexLock lock(mutex_);
  posted_.clear();
}

bool FakeEventLoop::deliverOne() {
  Message m;
  {
    MutexLock lock(mutex_);
    if (pending_.empty()) return false;
    // The message is copied and the lock released before the receiver runs, so the receiver can
    // post without deadlocking; those posts queue behind and deliverAll delivers them too.
    m = pending_.front();
    pending_.pop_front();
  }
  // Without a receiver the message is still removed and counted as delivered.
  if (receiver_) receiver_(m);
  return true;
}

int FakeEventLoop::deliverAll() {
  int n = 0;
  while (deliverOne()) ++n;
  return n;
}

void FakeEventLoop::fireTimers() {
  // Iterates over a copy taken under the lock, and handlers run without it, so a handler may
  // create a timer.
  for (FakeTimer* t : timers()) {
    if (t->enabled()) t->fire();
  }
}

std::vector<FakeTimer*> FakeEventLoop::timers() const {
  MutexLock lock(mutex_);
  return timers_;
}

}  // namespace platform
