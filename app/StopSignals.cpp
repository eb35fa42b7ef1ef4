#include "app/StopSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

namespace {

int signalPipe[2] = {-1, -1};

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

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
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  if (signalPipe[0] < 0 && pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  // A read or wait that the signal interrupts goes on by itself; the loop
  // hears of the signal through the pipe, not through EINTR.
  sa.sa_flags = SA_RESTART;
  // Installed explicitly: a program started in the background by a script
  // inherits SIGINT as ignored.
  for (size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &sa, &previous_[i]);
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
  // Whatever was there before comes back (a caller's own handler, or an
  // ignored SIGINT of a background start), as it was.
  if (notifier_)  // made right after the handlers were installed
    for (size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &previous_[i], nullptr);
}
