#pragma once

#include <string>

namespace platform {

// Which desktop session a process belongs to, as a short hash (12 hex
// digits) of its runtime folder and the display its windows go to. Sessions of
// one user share the user id, and with systemd also XDG_RUNTIME_DIR, so the
// display is what tells a second login on another display (or a headless
// desktop) apart. WAYLAND_DISPLAY wins over DISPLAY: in a Wayland session both
// are usually set, but not always both for every program started there. The
// screen number of DISPLAY (":0.0") is left out, it names the same display.
std::string SessionIdOf(const std::string& runtimeDir, const std::string& waylandDisplay, const std::string& display);
// The session of this process, from XDG_RUNTIME_DIR, WAYLAND_DISPLAY and DISPLAY.
std::string CurrentSessionId();

// The name of a per-session shared object: "/<base>-<uid>-<session>", then
// "-<set>" for the second and later sets (see below), then "-<tag>" when a tag
// is given. The user id keeps two users' objects apart, the session two
// logins of one user; a tag lets tests keep to themselves.
//
// Sets exist because anyone can create a name in /dev/shm: a start that finds
// an object of another user under set 1 moves on to set 2, and so on. Every
// start of the session looks at the same names in the same order, so they
// still meet.
std::string SessionObjectName(const std::string& base, const std::string& session, int set, const std::string& tag);

// What a start finds under a shared object's name. It may use an object that
// is a regular file of its own user that no one else may open (no group or
// other permission bits; only the owner's bits are put right, they are what a
// strict umask takes away). Anything else may be held open by another user.
enum class NameState { Free, Usable, NotOurs };
// Looks at the file that backs a shared object, without following a link.
// `why` tells what is wrong with an object in the NotOurs case.
NameState InspectObjectFile(const std::string& path, std::string* why);
// The same rule for a file already open.
bool IsUsableObjectFile(int fd, std::string* why);

}  // namespace platform
