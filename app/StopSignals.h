#pragma once

#include <signal.h>

#include <functional>
#include <memory>

class QSocketNotifier;

// Turns SIGINT, SIGTERM and SIGHUP into a call on the Qt loop's thread, so a
// Ctrl+C, a kill or a logout ends Norvale like a close does (the converters
// are ended and their partial files removed). SIGPIPE is ignored: a closed
// output pipe is noticed as a write error instead. The handlers restart
// interrupted calls (SA_RESTART); the destructor puts back the dispositions
// found at construction. One instance at a time.
class StopSignals {
 public:
  // onStop gets the signal's number, once for every signal that arrives.
  explicit StopSignals(std::function<void(int signal)> onStop);
  explicit StopSignals(std::function<void()> onStop);
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  std::function<void(int signal)> onStop_;
  std::unique_ptr<QSocketNotifier> notifier_;
  // SIGPIPE's, then SIGINT's, SIGTERM's and SIGHUP's as they were.
  struct sigaction previous_[4]{};
  bool installed_ = false;
};
