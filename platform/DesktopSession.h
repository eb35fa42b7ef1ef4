#pragma once

#include <functional>
#include <string>

namespace platform {

// What Norvale asks of the user's desktop session while it converts: a word
// when the work is done, and no suspend while it runs. Both are favours: a
// session without the services (a bare X server, a server without a session
// bus) simply does without, and nothing is shown.
class DesktopSession {
 public:
  virtual ~DesktopSession() = default;

  // Shows a desktop notification with one button (actionLabel, none when
  // empty). onAction runs on the event loop's thread if the user presses
  // it. False when no notification could be sent.
  virtual bool notify(const std::string& summary, const std::string& body, const std::string& actionLabel,
                      std::function<void()> onAction) = 0;

  // Asks the session not to suspend until release(); a second call while
  // held changes nothing. False when nobody could be asked.
  virtual bool inhibitSleep(const std::string& reason) = 0;
  // Gives up the request of inhibitSleep; harmless when none is held.
  virtual void release() = 0;
};

}  // namespace platform
