#pragma once

#include <string>

// Which of Qt's window-system plugins to ask for, from the session's
// variables (null or empty when unset). Empty: leave Qt's own choice.
//
// A Wayland session gets "wayland;xcb": Norvale talks Wayland when Qt's
// Wayland plugin is installed and the compositor answers, and falls back to
// XWayland otherwise. Qt on its own ignores a Wayland session on GNOME, and
// once told "wayland" alone it gives up instead of falling back. A platform
// the user chose (QT_QPA_PLATFORM) is kept.
std::string ChooseQtPlatform(const char* qpaPlatform, const char* waylandDisplay, const char* sessionType);

// The same for this process, put into QT_QPA_PLATFORM before Qt starts.
void UseSessionsWindowSystem();
