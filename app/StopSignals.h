#pragma once

#include <signal.h>

#include <functional>
#include <memory>

class QSocketNotifier;

// Turns SIGINT, SIGTERM and SIGHUP into a call on the Qt loop's thread, so a
// Ctrl+C, a kill or a logout ends Norvale like a close does (the converters
// are ended and their partial files removed). The handlers restart
// interrupted calls (SA_RESTART); the destructor puts back the dispositions
// of these three found at construction. SIGPIPE is ignored from construction
// to the end of the process, so a closed output pipe is a write error, also
// for output still buffered when the process exits (`norvale --headless … |
// head` keeps its exit status). One instance at a time.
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
  // SIGINT's, SIGTERM's and SIGHUP's as they were.
  struct sigaction previous_[3]{};
};
