/*
 * Works out which desktop session a process belongs to, builds the per-user, per-session names of
 * shared objects, and judges whether the file behind such a name may be used. SessionIdOf joins
 * the runtime folder and the display with a zero byte, hashes the result with FNV-1a and keeps the
 * first 12 of 16 hex digits. InspectObjectFile (by path, with lstat) and IsUsableObjectFile (by
 * descriptor, with fstat) share the rule in Usable: a regular file owned by the effective user,
 * with no group or other permission bits.
 */
#include "platform/SharedNames.h"

#include "platform/ErrorText.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

// FNV-1a: stable across builds and machines, which std::hash is not, and two
// versions of Norvale in one session must arrive at the same names.
uint64_t Fnv1a(const std::string& text) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// ":0.0" and ":0" are the same display; "host:10.0" keeps its host.
std::string WithoutScreen(const std::string& display) {
  // The last colon is searched for and the dot only after it, so dots in a host name stay:
  // "host.lan:10.0" has its colon at 8 and a dot at 11, giving "host.lan:10"; ":0" has no dot and
  // is kept whole.
  size_t colon = display.rfind(':');
  if (colon == std::string::npos) return display;
  size_t dot = display.find('.', colon);
  return dot == std::string::npos ? display : display.substr(0, dot);
}

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The checks run in order, so a file that is not regular is reported as such even when its owner
// is wrong too; the reason carries the owner id and the octal mode.
bool Usable(const struct stat& st, std::string* why) {
  auto say = [&](const char* what) {
    if (why) {
      char text[96];
      std::snprintf(text, sizeof text, "%s (owner %u, mode %04o)", what, static_cast<unsigned>(st.st_uid),
                    static_cast<unsigned>(st.st_mode & 07777));
      *why = text;
    }
    return false;
  };
  if (!S_ISREG(st.st_mode)) return say("not a regular file");
  if (st.st_uid != ::geteuid()) return say("belongs to another user");
  if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) return say("open to other users");
  return true;
}

}  // namespace

std::string SessionIdOf(const std::string& runtimeDir, const std::string& waylandDisplay, const std::string& display) {
  // A zero byte between the parts: no two different pairs give the same text.
  std::string key = runtimeDir;
  key += '\0';
  // An empty WAYLAND_DISPLAY selects the X11 form; the prefixes keep a Wayland socket name from
  // matching an X11 display spelled the same.
  key += waylandDisplay.empty() ? "x11:" + WithoutScreen(display) : "wayland:" + waylandDisplay;
  // 16 hex digits plus the terminator; %016llx pads with zeros, so the 12 digits kept are always
  // the top 48 bits of the hash.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(Fnv1a(key)));
  return std::string(text, 12);
}

std::string CurrentSessionId() { return SessionIdOf(Env("XDG_RUNTIME_DIR"), Env("WAYLAND_DISPLAY"), Env("DISPLAY")); }

std::string SessionObjectName(const std::string& base, const std::string& session, int set, const std::string& tag) {
  // Example: base "app", uid 1000, session "abc", set 2, tag "t" gives "/app-1000-abc-2-t"; a set
  // of 1 or less adds nothing.
  std::string name = "/" + base + "-" + std::to_string(::geteuid()) + "-" + session;
  if (set > 1) name += "-" + std::to_string(set);
  if (!tag.empty()) name += "-" + tag;
  return name;
}

NameState InspectObjectFile(const std::string& path, std::string* why) {
  struct stat st {};
  // lstat judges a symlink itself, which is not a regular file and so counts as NotOurs; only
  // ENOENT means Free, any other error (EACCES, say) is NotOurs with its reason.
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return NameState::Free;
    if (why) *why = ErrnoText("cannot be examined", errno);
    return NameState::NotOurs;
  }
  return Usable(st, why) ? NameState::Usable : NameState::NotOurs;
}

bool IsUsableObjectFile(int fd, std::string* why) {
  struct stat st {};
  // fstat checks the file actually opened, so a name replaced after the open does not affect the
  // verdict.
  if (::fstat(fd, &st) != 0) {
    if (why) *why = ErrnoText("cannot be examined", errno);
    return false;
  }
  return Usable(st, why);
}

}  // namespace platform
