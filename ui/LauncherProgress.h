#pragma once

#include "platform/DesktopSession.h"
#include "platform/EventLoop.h"

#include <cstdint>
#include <functional>
#include <memory>

// The queue's progress on the launcher or dock entry. The overview changes
// with every progress line of every converter (ten workers send many a
// second), so the entry is told only when what it shows changes, the whole
// percent or the files left, and at most once per kMinIntervalMs: a fast
// queue of small files must not flood the session bus. A change held back
// is sent by a timer once the interval has passed, so the entry never stays
// behind when the converters go quiet. The end is sent at once.
class LauncherProgress {
 public:
  static constexpr int kMinIntervalMs = 250;

  // secondsNow: a steady clock (the window's, which tests replace).
  LauncherProgress(platform::EventLoop& loop, std::function<double()> secondsNow);

  // From the overview: busy while files convert or wait; fraction of the
  // queue converted (0 to 1); files not finished. Not busy clears the entry.
  void update(platform::DesktopSession* session, bool busy, double fraction, int64_t filesLeft);
  // Clears the entry if it shows anything (the queue ended, the window closes).
  void clear(platform::DesktopSession* session);

 private:
  void send();

  std::function<double()> secondsNow_;
  std::unique_ptr<platform::Timer> timer_;  // ticks while a change is held back
  // The session last updated; only used while something is shown or held.
  platform::DesktopSession* session_ = nullptr;
  bool shown_ = false;
  int percent_ = 0;  // what the entry should show
  int64_t filesLeft_ = 0;
  int sentPercent_ = -1;  // what it shows
  int64_t sentFilesLeft_ = -1;
  double sentAt_ = 0;
};
