#pragma once

#include "platform/EventLoop.h"
#include "platform/Mutex.h"
#include "platform/ThreadAnnotations.h"

#include <deque>
#include <vector>

namespace platform {

class FakeTimer;

// An event loop pumped by hand: posts are queued (from any thread) until the
// test delivers them, timers tick only when the test fires them.
class FakeEventLoop : public EventLoop {
 public:
  FakeEventLoop();
  ~FakeEventLoop() override;

  void post(uint32_t msg, int32_t wParam, int32_t lParam) override;
  void setReceiver(Receiver receiver) override;
  std::unique_ptr<Timer> createTimer() override;
  void quit() override;

  // Messages posted and not yet delivered, oldest first.
  std::vector<Message> pending() const;
  // Every message ever posted, oldest first (delivered or not).
  std::vector<Message> posted() const;
  void clearPosted();
  // Delivers the pending messages in order, including ones posted while
  // delivering. Returns how many were delivered.
  int deliverAll();
  // Delivers only the oldest pending message; false when none was waiting.
  bool deliverOne();
  // Ticks every enabled timer once, in creation order.
  void fireTimers();
  // Timers created by this loop and still alive.
  std::vector<FakeTimer*> timers() const;

  bool quitRequested() const { return quitRequested_; }

 private:
  friend class FakeTimer;
  mutable Mutex mutex_;
  std::deque<Message> pending_ GUARDED_BY(mutex_);
  std::vector<Message> posted_ GUARDED_BY(mutex_);
  // The loop's own thread only, like a real loop's receiver and quit.
  Receiver receiver_;
  std::vector<FakeTimer*> timers_ GUARDED_BY(mutex_);
  bool quitRequested_ = false;
};

class FakeTimer : public Timer {
 public:
  explicit FakeTimer(FakeEventLoop* loop) : loop_(loop) {}
  ~FakeTimer() override;

  void setInterval(int ms) override { interval_ = ms; }
  void setEnabled(bool on) override { enabled_ = on; }
  bool enabled() const override { return enabled_; }
  void setHandler(std::function<void()> onTick) override { onTick_ = std::move(onTick); }

  int interval() const { return interval_; }
  // Runs the handler once as if the interval had passed (enabled or not).
  void fire() {
    if (onTick_) onTick_();
  }

 private:
  friend class FakeEventLoop;
  FakeEventLoop* loop_;
  int interval_ = 0;
  bool enabled_ = false;
  std::function<void()> onTick_;
};

}  // namespace platform
