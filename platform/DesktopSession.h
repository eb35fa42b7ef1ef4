#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// The desktop file id (data/<id>.desktop): docks and notifications find
// Norvale's entry, icon and name by it.
inline constexpr char kDesktopFileId[] = "io.github.norvale.Norvale";

// What Norvale asks of the user's desktop session while it converts: a word
// when the work is done, no suspend while it runs, and how far it got on the
// launcher or dock entry. All are favours: a session without the services
// (a bare X server, a server without a session bus) simply does without, and
// nothing is shown.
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

  // Shows the overall progress (0 to 1) and the files left on Norvale's
  // launcher or dock entry. Each call is sent as it is: callers keep the
  // rate down.
  virtual void showProgress(double fraction, int64_t filesLeft) = 0;
  // Takes both off the entry again.
  virtual void clearProgress() = 0;
};

}  // namespace platform
