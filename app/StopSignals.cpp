#include "app/StopSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace {

int signalPipe[2] = {-1, -1};

void OnSignal(int sig) {
  // Only async-signal-safe work here: wake the loop, which does the rest.
  // Signal numbers fit in a byte.
  int saved = errno;
  auto number = static_cast<unsigned char>(sig);
  [[maybe_unused]] ssize_t n = write(signalPipe[1], &number, 1);
  errno = saved;
}

}  // namespace

StopSignals::StopSignals(std::function<void()> onStop)
    : StopSignals([onStop = std::move(onStop)](int) {
        if (onStop) onStop();
      }) {}

StopSignals::StopSignals(std::function<void(int signal)> onStop) : onStop_(std::move(onStop)) {
  signal(SIGPIPE, SIG_IGN);
  if (signalPipe[0] < 0 && pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  // Installed explicitly: a program started in the background by a script
  // inherits SIGINT as ignored.
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
  notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
    unsigned char received[64];
    ssize_t n;
    while ((n = read(signalPipe[0], received, sizeof received)) > 0) {
      for (ssize_t i = 0; i < n; ++i)
        if (onStop_) onStop_(received[i]);
    }
  });
}

StopSignals::~StopSignals() {
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}
