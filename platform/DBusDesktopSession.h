#pragma once

#include "platform/DesktopSession.h"

#include <memory>
#include <optional>

// Declared only: a user of the session needs no D-Bus headers, only a caller
// that passes buses of its own (the tests) does.
class QDBusConnection;

namespace platform {

// The freedesktop services over D-Bus: org.freedesktop.Notifications on the
// session bus for notify(); for inhibitSleep(), logind's Manager.Inhibit
// ("sleep", mode "block") on the system bus, whose answer is a file
// descriptor held until release(), else org.freedesktop.ScreenSaver
// Inhibit/UnInhibit on the session bus. showProgress() sends the
// com.canonical.Unity.LauncherEntry "Update" signal on the session bus, which
// docks and task bars (GNOME's Dash to Dock, KDE Plasma, Plank) show on the
// entry of the desktop file id. Every call is asynchronous: the
// answers arrive on the thread's event loop, so a slow or missing service
// never holds the window up.
class DBusDesktopSession : public DesktopSession {
 public:
  // The user's session and system buses.
  DBusDesktopSession();
  // Given buses (tests use one started for them); no system bus skips logind.
  DBusDesktopSession(QDBusConnection session, std::optional<QDBusConnection> system);
  ~DBusDesktopSession() override;

  bool notify(const std::string& summary, const std::string& body, const std::string& actionLabel,
              std::function<void()> onAction) override;
  bool inhibitSleep(const std::string& reason) override;
  void release() override;
  void showProgress(double fraction, int64_t filesLeft) override;
  void clearProgress() override;

  // Whether a request not to suspend is held now (an answer has come).
  bool holdingInhibit() const;
  // Calls still waiting for their answers.
  int pendingCalls() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace platform
