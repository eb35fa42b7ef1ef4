#pragma once

#include "platform/Clock.h"
#include "platform/DesktopSession.h"
#include "platform/MessageBoxes.h"
#include "platform/Mutex.h"
#include "platform/Shell.h"
#include "platform/ThreadAnnotations.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform {

// A clock that stands still until the test moves it.
class FakeClock : public Clock {
 public:
  LocalTime now() override {
    MutexLock lock(mutex_);
    return time_;
  }
  void set(int hour, int minute, int second, int millisecond) {
    MutexLock lock(mutex_);
    time_ = LocalTime{hour, minute, second, millisecond};
  }
  // Moves the clock forward, carrying into seconds, minutes and hours.
  void advanceMs(int ms);

 private:
  Mutex mutex_;
  LocalTime time_ GUARDED_BY(mutex_);
};

// Records every box instead of showing it. onShow, when set, runs while the
// "box is open", as a nested message loop would run other handlers.
class RecordingMessageBoxes : public MessageBoxes {
 public:
  struct Box {
    BoxIcon icon;
    std::string caption;
    std::string text;
  };

  void show(BoxIcon icon, const std::string& caption, const std::string& text) override;

  std::vector<Box> boxes;
  std::function<void(const Box&)> onShow;
};

// Records what would be opened; answers default-application questions from a
// table (a missing entry means no default application).
class RecordingShell : public Shell {
 public:
  bool open(const std::string& target) override {
    opened.push_back(target);
    return true;
  }
  std::optional<std::string> defaultApplication(const std::string& mimeType) override {
    asked.push_back(mimeType);
    if (failQueries) return std::nullopt;
    auto it = defaults.find(mimeType);
    return it == defaults.end() ? std::string{} : it->second;
  }

  std::vector<std::string> opened;
  std::vector<std::string> asked;
  std::map<std::string, std::string> defaults;
  bool failQueries = false;
};

// Records notifications, requests not to suspend and launcher progress; a
// test presses a notification's button with press().
class RecordingDesktopSession : public DesktopSession {
 public:
  struct Notification {
    std::string summary;
    std::string body;
    std::string actionLabel;
    std::function<void()> onAction;
  };

  bool notify(const std::string& summary, const std::string& body, const std::string& actionLabel,
              std::function<void()> onAction) override {
    notifications.push_back({summary, body, actionLabel, std::move(onAction)});
    return true;
  }
  bool inhibitSleep(const std::string& reason) override {
    if (!inhibited) inhibitReasons.push_back(reason);
    inhibited = true;
    return true;
  }
  void release() override {
    if (inhibited) ++releases;
    inhibited = false;
  }
  void showProgress(double fraction, int64_t filesLeft) override { progress.push_back({true, fraction, filesLeft}); }
  void clearProgress() override { progress.push_back({false, 0, 0}); }
  // Presses the button of the last notification.
  void press() {
    if (!notifications.empty() && notifications.back().onAction) notifications.back().onAction();
  }

  // One per call: shown with its numbers, or cleared.
  struct ProgressUpdate {
    bool visible = false;
    double fraction = 0;
    int64_t filesLeft = 0;
    bool operator==(const ProgressUpdate&) const = default;
  };

  std::vector<Notification> notifications;
  std::vector<ProgressUpdate> progress;
  std::vector<std::string> inhibitReasons;  // one per request taken
  int releases = 0;                         // requests given up
  bool inhibited = false;
};

// Installs a fake for the lifetime of a scope and restores the real one.
template <typename T, void (*Set)(T*)>
class ScopedInstall {
 public:
  explicit ScopedInstall(T* fake) { Set(fake); }
  ~ScopedInstall() { Set(nullptr); }
  ScopedInstall(const ScopedInstall&) = delete;
  ScopedInstall& operator=(const ScopedInstall&) = delete;
};

using ScopedClock = ScopedInstall<Clock, SetClock>;
using ScopedMessageBoxes = ScopedInstall<MessageBoxes, SetMessageBoxes>;
using ScopedShell = ScopedInstall<Shell, SetShell>;

}  // namespace platform
