#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

// A private window message: a number and two 32-bit parameters, plus the
// result a handler may set (only the hit test uses it).
struct Message {
  uint32_t msg = 0;
  int32_t wParam = 0;
  int32_t lParam = 0;
  int32_t result = 0;
};

// Something messages can be posted to. post() may be called from any thread,
// never blocks, and messages from one poster arrive in the order posted.
class MessagePoster {
 public:
  virtual ~MessagePoster() = default;
  virtual void post(uint32_t msg, int32_t wParam, int32_t lParam) = 0;
};

// A repeating timer that ticks on the event loop's thread. Created disabled.
class Timer {
 public:
  virtual ~Timer() = default;
  virtual void setInterval(int ms) = 0;
  virtual void setEnabled(bool on) = 0;
  virtual bool enabled() const = 0;
  virtual void setHandler(std::function<void()> onTick) = 0;
};

// The user-interface thread's loop. Posted messages are handed to the
// receiver on the loop's thread, in order; timers tick there as well.
class EventLoop : public MessagePoster {
 public:
  using Receiver = std::function<void(Message&)>;

  virtual void setReceiver(Receiver receiver) = 0;
  virtual std::unique_ptr<Timer> createTimer() = 0;
  // Asks the loop to end once the messages already queued have been handled.
  virtual void quit() = 0;
};

}  // namespace platform
