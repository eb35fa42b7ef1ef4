#include "engine/OutputFile.h"

#include "platform/DurableFile.h"
#include "platform/ErrorText.h"
#include "platform/Mutex.h"
#include "platform/ThreadAnnotations.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <thread>
#include <vector>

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
// Each set is a function's static, built on first use; GUARDED_BY cannot
// name one, so its accessor carries the lock's contract instead.
platform::Mutex reservationsMutex;
std::set<std::string>& Reservations() REQUIRES(reservationsMutex) {
  static std::set<std::string> names;
  return names;
}

platform::Mutex sweptMutex;
std::set<std::string>& Swept() REQUIRES(sweptMutex) {
  static std::set<std::string> folders;
  return folders;
}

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

const std::string& HostTag() {
  static const std::string tag = MakeHostTag();
  return tag;
}

// Unpredictable, so another user who can write the folder cannot plant a
// link under the name a part file will have.
std::string UniqueSuffix() { return kPartTag + platform::UnguessableHex(); }

// The current form: ".<name>.part-<16 hex digits>", optionally followed by
// an extension.
bool IsRandomPartName(const std::string& name) {
  if (name.size() < 2 || name[0] != '.') return false;
  size_t tag = name.rfind(kPartTag);
  if (tag == std::string::npos || tag < 2) return false;
  size_t p = tag + sizeof kPartTag - 1;
  if (name.size() < p + 16) return false;
  for (size_t i = p; i < p + 16; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(name[i])) || std::isupper(static_cast<unsigned char>(name[i])))
      return false;
  size_t end = p + 16;
  if (end == name.size()) return true;
  return name[end] == '.' && end + 1 < name.size() && name.find('.', end + 1) == std::string::npos;
}

// A part file younger than this is never swept, lock or not: its job takes
// the lock a moment after creating it.
constexpr int64_t kSweepMinimumAgeSeconds = 10;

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
  platform::MutexLock lock(reservationsMutex);
  if (key == path_) return true;
  if (!Reservations().insert(key).second) return false;
  if (!path_.empty()) Reservations().erase(path_);
  path_ = key;
  return true;
}

void DestinationReservation::release() {
  if (path_.empty()) return;
  platform::MutexLock lock(reservationsMutex);
  Reservations().erase(path_);
  path_.clear();
}

bool DestinationReservation::IsReserved(const std::string& path) {
  std::string key = NormalisedAbsolute(path);
  platform::MutexLock lock(reservationsMutex);
  return Reservations().count(key) != 0;
}

std::string TemporaryOutputName(const std::string& destination) {
  fs::path dest(destination);
  std::string name = dest.filename().string();
  std::string extension = dest.extension().string();
  return HiddenName(dest.parent_path(), name, UniqueSuffix() + extension);
}

namespace {

// Without replacing anything, on whatever the file system offers.
int RenameNoReplace(platform::FileSystem& files, const std::string& from, const std::string& to) {
  int e = files.renameNoReplace(from, to);
  if (e != EINVAL && e != ENOSYS) return e;
  // File systems without RENAME_NOREPLACE: a hard link fails on an existing
  // name just the same.
  e = files.link(from, to);
  if (e == 0) {
    files.remove(from);
    return 0;
  }
  if (e == EEXIST) return e;
  // No hard links either (FAT and the like): check, then rename.
  platform::FileStat st;
  if (files.stat(to, false, &st) == 0) return EEXIST;
  return files.rename(from, to);
}

// The folder's lock, held while a name is checked and replaced; a Norvale
// holds it for a stat and a rename only. A folder that cannot be opened or
// locked (no read permission, a file system without locks), or whose lock
// stays taken (someone else who can read the folder holds it for ever), is
// worked on without it: the identity check still holds against everything
// but a race of two replacements of one old file.
class FolderLock {
 public:
  FolderLock(platform::FileSystem& files, const std::string& folder) : files_(files) {
    if (files_.openDirectory(folder, &fd_) != 0) {
      fd_ = -1;
      return;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int e;
    while ((e = files_.lock(fd_, false)) == EWOULDBLOCK && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (e != 0) {
      files_.close(fd_);
      fd_ = -1;
    }
  }
  ~FolderLock() {
    if (fd_ < 0) return;
    files_.unlock(fd_);
    files_.close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  platform::FileSystem& files_;
  int fd_ = -1;
};

}  // namespace

platform::Status CommitOutput(platform::FileSystem& files, const std::string& temporary, const std::string& destination,
                              const platform::FileIdentity* replaceable) {
  const std::string step = "putting " + destination + " in place";
  const std::string folder = platform::FolderOfPath(destination);
  int e = 0;
  if (!replaceable) {
    e = RenameNoReplace(files, temporary, destination);
  } else {
    FolderLock lock(files, folder);
    platform::FileStat there;
    int gone = files.stat(destination, false, &there);
    if (gone == ENOENT)
      e = RenameNoReplace(files, temporary, destination);
    else if (gone != 0)
      e = gone;
    else if (!(there.id == *replaceable))
      // Not the file that was there before: someone else's since.
      return platform::Status::Failure(step + ": another file has taken the name meanwhile", EEXIST);
    else
      e = files.rename(temporary, destination);
  }
  if (e != 0) return platform::Status::FromErrno(step, e);
  // The new name survives a power cut only once the folder is synced; a
  // failure here cannot undo the move, and the file is in place.
  files.syncDirectory(folder);
  return platform::Status::Ok();
}

CommitResult ResultOf(const platform::Status& committed) {
  if (committed.ok()) return CommitResult::Committed;
  return committed.code() == EEXIST ? CommitResult::DestinationExists : CommitResult::Failed;
}

bool PartFile::create(const std::string& destination, std::string* error) {
  discard();
  committed_ = false;
  // A clash with an unpredictable name means someone planted it: take
  // another rather than open theirs.
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string path = TemporaryOutputName(destination);
    int e = files_->createExclusive(path, 0600, &fd_);
    if (e == EEXIST) continue;
    if (e != 0) {
      fd_ = -1;
      if (error) *error = platform::ErrnoText("creating a file beside " + destination, e);
      return false;
    }
    path_ = path;
    platform::FileStat st;
    files_->statOpen(fd_, &st);
    id_ = st.id;
    // Held for the job's life; shared with the converter, which inherits
    // the descriptor.
    files_->lock(fd_, false);
    return true;
  }
  if (error) *error = platform::ErrnoText("creating a file beside " + destination, EEXIST);
  return false;
}

std::string PartFile::converterPath() const { return fd_ < 0 ? path_ : "/dev/fd/" + std::to_string(fd_); }

platform::Status PartFile::commit(const std::string& destination, const platform::FileIdentity* replaceable) {
  if (fd_ < 0) return platform::Status::Failure("putting " + destination + " in place: no file was made", EBADF);
  // Made readable by this user only while unfinished; in place it gets the
  // mode any new file of this user gets, as the converter's own file had.
  if (int e = files_->setMode(fd_, platform::DefaultFileMode()))
    return platform::Status::FromErrno("setting the mode of " + path_, e);
  if (int e = files_->sync(fd_)) return platform::Status::FromErrno("syncing " + path_, e);
  // The name is moved, not the descriptor: it must still be this file.
  platform::FileStat now;
  if (files_->stat(path_, false, &now) != 0 || !now.id.sameInode(id_))
    return platform::Status::Failure("the temporary file " + path_ + " was replaced by someone else");
  platform::Status committed = CommitOutput(*files_, path_, destination, replaceable);
  if (committed.ok()) {
    committed_ = true;
    files_->close(fd_);
    fd_ = -1;
  }
  return committed;
}

void PartFile::discard() {
  if (!path_.empty() && !committed_) {
    platform::FileStat now;
    if (files_->stat(path_, false, &now) == 0 && now.id.sameInode(id_)) files_->remove(path_);
  }
  if (fd_ >= 0) files_->close(fd_);
  fd_ = -1;
  path_.clear();
}

platform::Status WriteWholeFile(platform::FileSystem& files, const std::string& path, const std::string& text,
                                const platform::FileIdentity* replaceable) {
  fs::path target(path);
  std::string temporary;
  // A part file's name, so a sweep removes it if the run is killed before
  // the move.
  platform::Status created = platform::CreateSyncedFile(
      files, path, [&] { return HiddenName(target.parent_path(), target.filename().string(), UniqueSuffix()); }, 0666,
      text, &temporary);
  if (!created.ok()) return created;
  platform::Status committed = CommitOutput(files, temporary, path, replaceable);
  if (!committed.ok()) files.remove(temporary);
  return committed;
}

int SweepStalePartFiles(platform::FileSystem& files, const std::string& folder) {
  std::string key = NormalisedAbsolute(folder);
  {
    platform::MutexLock lock(sweptMutex);
    if (!Swept().insert(key).second) return 0;
  }
  std::vector<std::string> names;
  if (files.listDirectory(key, &names) != 0) return 0;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  int removed = 0;
  for (const std::string& name : names) {
    bool current = IsRandomPartName(name);
    if (!current) {
      // An earlier version's name: its process must be gone too. Another
      // machine's process cannot be asked whether it lives.
      PartOwner owner = PartFileOwner(name);
      if (owner.pid <= 0 || (!owner.host.empty() && owner.host != HostTag())) continue;
      if (owner.pid == ::getpid() || ProcessLives(owner.pid)) continue;
    }
    std::string path = key + "/" + name;
    int fd = -1;
    if (files.openExisting(path, &fd) != 0) continue;
    platform::FileStat st;
    platform::FileStat named;
    bool stale = files.statOpen(fd, &st) == 0 && st.regular && st.owner == ::getuid() &&
                 now.tv_sec - st.id.changeSeconds >= kSweepMinimumAgeSeconds && files.lock(fd, false) == 0 &&
                 files.stat(path, false, &named) == 0 && named.id.sameInode(st.id);
    if (stale && files.remove(path) == 0) ++removed;
    files.close(fd);
  }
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

void RemoveFileIfPresent(const std::string& path) {
  if (!path.empty()) ::unlink(path.c_str());
}
