/*
 * Posted messages travel as custom Qt events to a private QObject, whose customEvent hands each to
 * the installed receiver, and timers wrap a QTimer that calls a stored handler on each timeout.
 * post() copies the three values into a heap event and gives it to QCoreApplication::postEvent,
 * which takes ownership of it. A message delivered while no receiver is set is dropped.
 */
#include "platform/QtEventLoop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace platform {
namespace {

// registerEventType returns a type number no other registration gets, so customEvent can tell
// these events from any others it receives.
const QEvent::Type kMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class MessageEvent : public QEvent {
 public:
  explicit MessageEvent(const Message& m) : QEvent(kMessageEvent), message(m) {}
  Message message;
};

class QtTimer : public Timer {
 public:
  QtTimer() {
    // The lambda captures this; the connection goes away with timer_, which is destroyed together
    // with this object.
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (onTick_) onTick_();
    });
  }
  void setInterval(int ms) override { timer_.setInterval(ms); }
  void setEnabled(bool on) override {
    if (on)
      timer_.start();
    else
      timer_.stop();
  }
  bool enabled() const override { return timer_.isActive(); }
  void setHandler(std::function<void()> onTick) override { onTick_ = std::move(onTick); }

 private:
  QTimer timer_;
  std::function<void()> onTick_;
};

}  // namespace

class QtEventLoop::Target : public QObject {
 public:
  Receiver receiver;

 protected:
  void customEvent(QEvent* event) override {
    if (event->type() != kMessageEvent) return;
    auto* m = static_cast<MessageEvent*>(event);
    if (receiver) receiver(m->message);
  }
};

QtEventLoop::QtEventLoop() : target_(std::make_unique<Target>()) {}

QtEventLoop::~QtEventLoop() = default;

void QtEventLoop::post(uint32_t msg, int32_t wParam, int32_t lParam) {
  Message m;
  m.msg = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  QCoreApplication::postEvent(target_.get(), new MessageEvent(m));
}

void QtEventLoop::setReceiver(Receiver receiver) { target_->receiver = std::move(receiver); }

std::unique_ptr<Timer> QtEventLoop::createTimer() { return std::make_unique<QtTimer>(); }

void QtEventLoop::quit() {
  // Queued, so a quit asked for inside a handler ends the loop after it.
  // It also works before the loop runs: the queued call waits for it.
  QMetaObject::invokeMethod(QCoreApplication::instance(), "quit", Qt::QueuedConnection);
}

}  // namespace platform
