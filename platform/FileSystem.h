#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Which file a name reached at one moment: a file replaced under the same
// name (a new inode) or changed in place (its change time moves) is another
// file.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t changeSeconds = 0;
  int64_t changeNanoseconds = 0;

  bool sameInode(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
  bool operator==(const FileIdentity& other) const = default;
};

struct FileStat {
  FileIdentity id;
  bool regular = false;
  bool directory = false;
  bool symlink = false;
  uint32_t owner = 0;  // user id
  uint32_t mode = 0;   // permission bits
  int64_t size = 0;
};

// The file-system calls whose failures and ordering matter for Norvale's
// promises about files: how an output, a settings file or a saved queue is
// created, synced, locked and put in place. One Linux implementation
// (SystemFileSystem) and, for tests, a wrapper that injects errors and can
// drop what was not synced (fakes/FaultFileSystem.h), in the manner of
// leveldb's Env and its fault-injection test env.
//
// Every call returns 0 or the errno value of the failure; file descriptors
// are the system's and may be used with any system call.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // A new file opened for writing, never an existing name, never through a
  // symbolic link (EEXIST for any existing entry). Close-on-exec.
  virtual int createExclusive(const std::string& path, unsigned mode, int* fd) = 0;
  // A file opened for appending, created when missing, never through a
  // symbolic link (ELOOP). Close-on-exec. Each write lands whole at the end,
  // so several processes may add lines to one file.
  virtual int openAppend(const std::string& path, unsigned mode, int* fd) = 0;
  // An existing regular file opened for reading without following a link
  // and without blocking on a FIFO, to lock or inspect it.
  virtual int openExisting(const std::string& path, int* fd) = 0;
  // Writes all n bytes (retrying short writes and interruptions).
  virtual int write(int fd, const char* data, size_t n) = 0;
  // Sets an open file's permission bits (fchmod).
  virtual int setMode(int fd, unsigned mode) = 0;
  // The data of an open file reaches the disk.
  virtual int sync(int fd) = 0;
  // The names in a folder (creations, renames, removals) reach the disk.
  virtual int syncDirectory(const std::string& path) = 0;
  virtual int close(int fd) = 0;
  // An exclusive advisory lock (flock) on an open file or folder, held until
  // unlock or until every descriptor sharing it is closed, respected by every
  // Norvale process on the machine and on shared file systems that support
  // it. Without wait, EWOULDBLOCK when someone else holds it.
  virtual int lock(int fd, bool wait) = 0;
  virtual int unlock(int fd) = 0;
  // A folder opened for locking it (read-only).
  virtual int openDirectory(const std::string& path, int* fd) = 0;

  virtual int rename(const std::string& from, const std::string& to) = 0;
  // Like rename, but EEXIST when to exists; EINVAL or ENOSYS when the file
  // system cannot do it in one step.
  virtual int renameNoReplace(const std::string& from, const std::string& to) = 0;
  virtual int link(const std::string& from, const std::string& to) = 0;
  virtual int remove(const std::string& path) = 0;
  virtual int makeDirectories(const std::string& path) = 0;
  // One new folder only its owner may enter (mode 0700); EEXIST when the
  // name is taken, whatever it is, so nobody can plant it beforehand.
  virtual int makePrivateDirectory(const std::string& path) = 0;
  // An empty folder.
  virtual int removeDirectory(const std::string& path) = 0;
  virtual int listDirectory(const std::string& path, std::vector<std::string>* names) = 0;

  virtual int stat(const std::string& path, bool followLinks, FileStat* st) = 0;
  virtual int statOpen(int fd, FileStat* st) = 0;
  // Bytes this user may still write on the file system that holds path.
  virtual int freeBytes(const std::string& path, uint64_t* bytes) = 0;
  // The whole content of a file (links followed).
  virtual int readWhole(const std::string& path, std::string* content) = 0;
};

// The real file system.
FileSystem& SystemFileSystem();

// The permission bits a file created with 0666 gets in this process (the
// umask taken off), read once from /proc without changing the umask, which
// is shared by every thread.
unsigned DefaultFileMode();

}  // namespace platform
