/*
 * Implements FileSystem with Linux system calls, each method returning 0 or the errno value. Every
 * open goes through Open, which adds O_CLOEXEC and retries interruptions. write, lock and
 * readWhole also retry EINTR, while the other calls report it. SystemFileSystem hands out one
 * function-local instance, and DefaultFileMode works out its value once and keeps it.
 */
#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

namespace platform {
namespace {

// errno is read only on failure and must be taken straight after the call, before anything else
// can change it.
int ErrorOf(int result) { return result == 0 ? 0 : errno; }

void Fill(const struct stat& s, FileStat* st) {
  st->id.device = s.st_dev;
  st->id.inode = s.st_ino;
  st->id.changeSeconds = s.st_ctim.tv_sec;
  st->id.changeNanoseconds = s.st_ctim.tv_nsec;
  st->regular = S_ISREG(s.st_mode);
  st->directory = S_ISDIR(s.st_mode);
  st->symlink = S_ISLNK(s.st_mode);
  st->owner = s.st_uid;
  // Keeps the permission bits together with setuid, setgid and sticky, and drops the file type.
  st->mode = s.st_mode & 07777;
  st->size = s.st_size;
}

int Open(const std::string& path, int flags, unsigned mode, int* fd) {
  do {
    *fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (*fd < 0 && errno == EINTR);
  return *fd < 0 ? errno : 0;
}

class LinuxFileSystem : public FileSystem {
 public:
  int createExclusive(const std::string& path, unsigned mode, int* fd) override {
    // O_CREAT with O_EXCL fails with EEXIST for any existing entry, a dangling symbolic link
    // included.
    return Open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode, fd);
  }

  int openAppend(const std::string& path, unsigned mode, int* fd) override {
    // Non-blocking: a FIFO planted under the name fails (ENXIO) instead of
    // keeping the run waiting for a reader.
    return Open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, mode, fd);
  }

  int openExisting(const std::string& path, int* fd) override {
    // O_NOFOLLOW makes a symbolic link as the last name fail with ELOOP, and O_NONBLOCK keeps a
    // FIFO from holding up the open.
    return Open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0, fd);
  }

  int write(int fd, const char* data, size_t n) override {
    size_t done = 0;
    while (done < n) {
      ssize_t w = ::write(fd, data + done, n - done);
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return errno;
      // A write that takes no bytes while some are left would loop forever, so it is reported as
      // EIO.
      if (w == 0) return EIO;
      done += static_cast<size_t>(w);
    }
    return 0;
  }

  int setMode(int fd, unsigned mode) override { return ErrorOf(::fchmod(fd, mode)); }

  int sync(int fd) override { return ErrorOf(::fsync(fd)); }

  int syncDirectory(const std::string& path) override {
    int fd = -1;
    // An empty path means the current folder, as in openDirectory, listDirectory and freeBytes.
    if (int e = Open(path.empty() ? "." : path, O_RDONLY | O_DIRECTORY, 0, &fd)) return e;
    int e = ErrorOf(::fsync(fd));
    // Some file systems cannot sync a folder; the names then are as durable
    // as that file system makes them.
    if (e == EINVAL || e == EROFS) e = 0;
    ::close(fd);
    return e;
  }

  int close(int fd) override {
    // Linux releases the descriptor even when close reports an error: never
    // close it twice.
    return ErrorOf(::close(fd)) == EINTR ? 0 : ErrorOf(0);
  }

  int lock(int fd, bool wait) override {
    for (;;) {
      // Without wait, LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK.
      if (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) return 0;
      if (errno != EINTR) return errno;
    }
  }

  int unlock(int fd) override { return ErrorOf(::flock(fd, LOCK_UN)); }

  int openDirectory(const std::string& path, int* fd) override {
    return Open(path.empty() ? "." : path, O_RDONLY | O_DIRECTORY, 0, fd);
  }

  int rename(const std::string& from, const std::string& to) override {
    return ErrorOf(::rename(from.c_str(), to.c_str()));
  }

  int renameNoReplace(const std::string& from, const std::string& to) override {
    return ErrorOf(::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE));
  }

  int link(const std::string& from, const std::string& to) override {
    return ErrorOf(::link(from.c_str(), to.c_str()));
  }

  int remove(const std::string& path) override { return ErrorOf(::unlink(path.c_str())); }

  int makeDirectories(const std::string& path) override {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // create_directories reports no error when the folder already exists.
    return ec ? ec.value() : 0;
  }

  // mkdir fails with EEXIST for any existing name, a symbolic link included, and the umask may
  // take bits off 0700.
  int makePrivateDirectory(const std::string& path) override { return ErrorOf(::mkdir(path.c_str(), 0700)); }

  int removeDirectory(const std::string& path) override { return ErrorOf(::rmdir(path.c_str())); }

  int listDirectory(const std::string& path, std::vector<std::string>* names) override {
    DIR* dir = ::opendir(path.empty() ? "." : path.c_str());
    if (!dir) return errno;
    // names is cleared only after the folder opened, so a failed call leaves it as it was; entries
    // come in the file system's order, unsorted.
    names->clear();
    while (dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names->push_back(std::move(name));
    }
    ::closedir(dir);
    return 0;
  }

  int stat(const std::string& path, bool followLinks, FileStat* st) override {
    struct stat s {};
    int r = followLinks ? ::stat(path.c_str(), &s) : ::lstat(path.c_str(), &s);
    if (r != 0) return errno;
    Fill(s, st);
    return 0;
  }

  int statOpen(int fd, FileStat* st) override {
    struct stat s {};
    if (::fstat(fd, &s) != 0) return errno;
    Fill(s, st);
    return 0;
  }

  int freeBytes(const std::string& path, uint64_t* bytes) override {
    struct statvfs fs {};
    if (::statvfs(path.empty() ? "." : path.c_str(), &fs) != 0) return errno;
    *bytes = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
    return 0;
  }

  int readWhole(const std::string& path, std::string* content) override {
    int fd = -1;
    // Links are followed here, and O_NONBLOCK keeps a FIFO from blocking the open.
    if (int e = Open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY, 0, &fd)) return e;
    content->clear();
    char buffer[65536];
    for (;;) {
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        int e = errno;
        ::close(fd);
        return e;
      }
      if (n == 0) break;
      content->append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return 0;
  }
};

}  // namespace

unsigned DefaultFileMode() {
  static const unsigned mode = [] {
    // 022 is used when /proc cannot be read or has no Umask line. For example, Umask 0027 gives
    // 0666 & ~027 = 0640.
    unsigned mask = 022;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("Umask:", 0) == 0) mask = static_cast<unsigned>(std::stoul(line.substr(6), nullptr, 8));
    return 0666u & ~mask;
  }();
  return mode;
}

FileSystem& SystemFileSystem() {
  static LinuxFileSystem files;
  return files;
}

}  // namespace platform
