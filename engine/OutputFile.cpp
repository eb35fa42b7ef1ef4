#include "engine/OutputFile.h"

#include "platform/ErrorText.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>

namespace fs = std::filesystem;

namespace {

std::string NormalisedAbsolute(const std::string& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(fs::path(path), ec);
  if (ec) absolute = fs::path(path);
  return absolute.lexically_normal().string();
}

// Names held by running jobs of this process. Other processes are kept apart
// by CommitOutput, which never replaces a file it was not asked to replace.
std::mutex reservationsMutex;
std::set<std::string>& Reservations() {
  static std::set<std::string> names;
  return names;
}

std::mutex writtenMutex;
std::set<std::string>& Written() {
  static std::set<std::string> names;
  return names;
}

std::mutex sweptMutex;
std::set<std::string>& Swept() {
  static std::set<std::string> folders;
  return folders;
}

std::atomic<unsigned> temporaryCounter{0};

constexpr char kPartTag[] = ".part-";

// The machine in part-file names: a process id means something only where it
// was taken, and an output folder may be shared by runs on several machines
// (a batch split across a cluster, a network share), or by containers, each
// of which has a host name of its own.
std::string MakeHostTag() {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  uint32_t hash = 2166136261u;  // FNV-1a
  for (const char* c = host; *c; ++c) hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
  char tag[16];
  std::snprintf(tag, sizeof tag, "h%08x", hash);
  return tag;
}

// Who made a part file: ".<name>.part-h<host>-<pid>-<n>" (or, as earlier
// versions wrote it, ".<name>.part-<pid>-<n>", taken as this machine's),
// optionally followed by an extension. pid 0 when the name has another form.
struct PartOwner {
  std::string host;  // "h" and 8 hex digits; empty for the earlier form
  pid_t pid = 0;
};

PartOwner PartFileOwner(const std::string& name) {
  if (name.size() < 2 || name[0] != '.') return {};
  size_t tag = name.rfind(kPartTag);
  if (tag == std::string::npos || tag < 2) return {};
  size_t p = tag + sizeof kPartTag - 1;
  PartOwner owner;
  if (p < name.size() && name[p] == 'h') {
    size_t hexEnd = p + 1;
    while (hexEnd < name.size() && hexEnd - p <= 8 && std::isxdigit(static_cast<unsigned char>(name[hexEnd])) &&
           !std::isupper(static_cast<unsigned char>(name[hexEnd])))
      ++hexEnd;
    if (hexEnd - p != 9 || hexEnd >= name.size() || name[hexEnd] != '-') return {};
    owner.host = name.substr(p, 9);
    p = hexEnd + 1;
  }
  auto digits = [&](size_t from) {
    size_t to = from;
    while (to < name.size() && name[to] >= '0' && name[to] <= '9') ++to;
    return to;
  };
  size_t pidEnd = digits(p);
  if (pidEnd == p || pidEnd - p > 9 || pidEnd >= name.size() || name[pidEnd] != '-') return {};
  size_t counterEnd = digits(pidEnd + 1);
  if (counterEnd == pidEnd + 1) return {};
  // What follows the counter is nothing or the destination's extension.
  if (counterEnd != name.size() && (name[counterEnd] != '.' || counterEnd + 1 == name.size())) return {};
  if (name.find('.', counterEnd + 1) != std::string::npos) return {};
  owner.pid = static_cast<pid_t>(std::stol(name.substr(p, pidEnd - p)));
  return owner;
}

bool ProcessLives(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

std::string UniqueSuffix() {
  return ".part-" + PartFileHostTag() + "-" + std::to_string(::getpid()) + "-" +
         std::to_string(temporaryCounter.fetch_add(1) + 1);
}

// ".<name><tail>" in folder, with the name shortened (never inside a UTF-8
// character) so the whole stays within the 255 bytes a file name may have:
// a final name close to that limit must still get a temporary one.
std::string HiddenName(const fs::path& folder, std::string name, const std::string& tail) {
  constexpr size_t kNameMax = 255;
  size_t room = kNameMax > tail.size() + 1 ? kNameMax - tail.size() - 1 : 0;
  return (folder / ("." + CutBetweenCharacters(std::move(name), room) + tail)).string();
}

}  // namespace

std::string CutBetweenCharacters(std::string text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  size_t cut = maxBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  return text;
}

bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  struct stat sa {};
  struct stat sb {};
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0) {
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }
  std::error_code ec;
  fs::path ca = fs::weakly_canonical(fs::path(a), ec);
  if (ec) ca = NormalisedAbsolute(a);
  fs::path cb = fs::weakly_canonical(fs::path(b), ec);
  if (ec) cb = NormalisedAbsolute(b);
  return ca == cb;
}

DestinationReservation::DestinationReservation(DestinationReservation&& other) noexcept
    : path_(std::move(other.path_)) {
  other.path_.clear();
}

DestinationReservation& DestinationReservation::operator=(DestinationReservation&& other) noexcept {
  if (this != &other) {
    release();
    path_ = std::move(other.path_);
    other.path_.clear();
  }
  return *this;
}

bool DestinationReservation::tryReserve(const std::string& path) {
  std::string key = NormalisedAbsolute(path);
  std::lock_guard<std::mutex> lock(reservationsMutex);
  if (key == path_) return true;
  if (!Reservations().insert(key).second) return false;
  if (!path_.empty()) Reservations().erase(path_);
  path_ = key;
  return true;
}

void DestinationReservation::release() {
  if (path_.empty()) return;
  std::lock_guard<std::mutex> lock(reservationsMutex);
  Reservations().erase(path_);
  path_.clear();
}

bool DestinationReservation::IsReserved(const std::string& path) {
  std::string key = NormalisedAbsolute(path);
  std::lock_guard<std::mutex> lock(reservationsMutex);
  return Reservations().count(key) != 0;
}

std::string TemporaryOutputName(const std::string& destination) {
  fs::path dest(destination);
  std::string name = dest.filename().string();
  std::string extension = dest.extension().string();
  return HiddenName(dest.parent_path(), name, UniqueSuffix() + extension);
}

CommitResult CommitOutput(const std::string& temporary, const std::string& destination, bool replace,
                          std::string* error) {
  auto fail = [&](int e) {
    if (error) *error = platform::ErrnoText(e);
    return e == EEXIST ? CommitResult::DestinationExists : CommitResult::Failed;
  };
  if (replace) {
    if (::rename(temporary.c_str(), destination.c_str()) != 0) return fail(errno);
    return CommitResult::Committed;
  }
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0) {
    return CommitResult::Committed;
  }
  if (errno != EINVAL && errno != ENOSYS) return fail(errno);
  // File systems without RENAME_NOREPLACE: a hard link fails on an existing
  // name just the same.
  if (::link(temporary.c_str(), destination.c_str()) == 0) {
    ::unlink(temporary.c_str());
    return CommitResult::Committed;
  }
  if (errno == EEXIST) return fail(EEXIST);
  // No hard links either (FAT and the like): check, then rename.
  struct stat st {};
  if (::lstat(destination.c_str(), &st) == 0) return fail(EEXIST);
  if (::rename(temporary.c_str(), destination.c_str()) != 0) return fail(errno);
  return CommitResult::Committed;
}

void MarkWrittenByThisRun(const std::string& path) {
  std::string key = NormalisedAbsolute(path);
  std::lock_guard<std::mutex> lock(writtenMutex);
  Written().insert(key);
}

bool WrittenByThisRun(const std::string& path) {
  std::string key = NormalisedAbsolute(path);
  std::lock_guard<std::mutex> lock(writtenMutex);
  return Written().count(key) != 0;
}

const std::string& PartFileHostTag() {
  static const std::string tag = MakeHostTag();
  return tag;
}

int SweepStalePartFiles(const std::string& folder) {
  std::string key = NormalisedAbsolute(folder);
  {
    std::lock_guard<std::mutex> lock(sweptMutex);
    if (!Swept().insert(key).second) return 0;
  }
  DIR* dir = ::opendir(key.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    PartOwner owner = PartFileOwner(name);
    // Another machine's process cannot be asked whether it lives: its files
    // stay, whatever their process id means here.
    if (owner.pid <= 0 || (!owner.host.empty() && owner.host != PartFileHostTag())) continue;
    if (owner.pid == ::getpid() || ProcessLives(owner.pid)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::getuid()) continue;
    if (::unlinkat(::dirfd(dir), name.c_str(), 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

std::string InputProblem(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return "The file does not exist";
    return "The file cannot be read: " + platform::ErrnoText(errno);
  }
  if (S_ISREG(st.st_mode)) return {};
  if (S_ISDIR(st.st_mode)) return "This is a folder, not a video file";
  if (S_ISFIFO(st.st_mode)) return "This is a pipe, not a video file";
  return "This is a device or special file, not a video file";
}

bool WriteWholeFile(const std::string& path, const std::string& text, bool replace) {
  fs::path target(path);
  std::string temporary = HiddenName(target.parent_path(), target.filename().string(), UniqueSuffix());
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  size_t written = 0;
  while (written < text.size()) {
    ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  bool ok = written == text.size();
  if (::close(fd) != 0) ok = false;
  if (ok) ok = CommitOutput(temporary, path, replace, nullptr) == CommitResult::Committed;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

void RemoveFileIfPresent(const std::string& path) {
  if (!path.empty()) ::unlink(path.c_str());
}
