/*
 * Reads the three session variables and, when no platform was chosen and the session is Wayland,
 * sets QT_QPA_PLATFORM to "wayland;xcb" before Qt starts; otherwise the environment is left as it
 * was.
 */
#include "ui/qt/PlatformChoice.h"

#include <cstdlib>
#include <string_view>

namespace {

bool Set(const char* value) { return value && *value; }

}  // namespace

std::string ChooseQtPlatform(const char* qpaPlatform, const char* waylandDisplay, const char* sessionType) {
  if (Set(qpaPlatform)) return {};
  if (Set(waylandDisplay) || (Set(sessionType) && std::string_view(sessionType) == "wayland")) return "wayland;xcb";
  return {};
}

void UseSessionsWindowSystem() {
  std::string platform =
      ChooseQtPlatform(std::getenv("QT_QPA_PLATFORM"), std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE"));
  if (!platform.empty()) setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
}
