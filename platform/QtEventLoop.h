#pragma once

#include "platform/EventLoop.h"

#include <memory>

namespace platform {

// The event loop of a QCoreApplication (the window and the headless mode
// both run one). Messages travel as custom events to a receiver object living
// on the thread that created this loop, so Qt delivers them in order there,
// also inside nested loops such as a modal message box.
class QtEventLoop : public EventLoop {
 public:
  QtEventLoop();
  ~QtEventLoop() override;

  void post(uint32_t msg, int32_t wParam, int32_t lParam) override;
  void setReceiver(Receiver receiver) override;
  std::unique_ptr<Timer> createTimer() override;
  void quit() override;

 private:
  class Target;
  std::unique_ptr<Target> target_;
};

}  // namespace platform
