#pragma once

#include "platform/FileSystem.h"
#include "platform/Mutex.h"
#include "platform/ThreadAnnotations.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Forwards every call to another file system; a fake overrides only what it
// changes (leveldb's EnvWrapper).
class FileSystemWrapper : public FileSystem {
 public:
  explicit FileSystemWrapper(FileSystem& target) : target_(target) {}
  int createExclusive(const std::string& p, unsigned mode, int* fd) override {
    return target_.createExclusive(p, mode, fd);
  }
  int openAppend(const std::string& p, unsigned mode, int* fd) override { return target_.openAppend(p, mode, fd); }
  int openExisting(const std::string& p, int* fd) override { return target_.openExisting(p, fd); }
  int write(int fd, const char* d, size_t n) override { return target_.write(fd, d, n); }
  int setMode(int fd, unsigned mode) override { return target_.setMode(fd, mode); }
  int sync(int fd) override { return target_.sync(fd); }
  int syncDirectory(const std::string& p) override { return target_.syncDirectory(p); }
  int close(int fd) override { return target_.close(fd); }
  int lock(int fd, bool wait) override { return target_.lock(fd, wait); }
  int unlock(int fd) override { return target_.unlock(fd); }
  int openDirectory(const std::string& p, int* fd) override { return target_.openDirectory(p, fd); }
  int rename(const std::string& a, const std::string& b) override { return target_.rename(a, b); }
  int renameNoReplace(const std::string& a, const std::string& b) override { return target_.renameNoReplace(a, b); }
  int link(const std::string& a, const std::string& b) override { return target_.link(a, b); }
  int remove(const std::string& p) override { return target_.remove(p); }
  int makeDirectories(const std::string& p) override { return target_.makeDirectories(p); }
  int makePrivateDirectory(const std::string& p) override { return target_.makePrivateDirectory(p); }
  int removeDirectory(const std::string& p) override { return target_.removeDirectory(p); }
  int listDirectory(const std::string& p, std::vector<std::string>* n) override { return target_.listDirectory(p, n); }
  int stat(const std::string& p, bool follow, FileStat* st) override { return target_.stat(p, follow, st); }
  int statOpen(int fd, FileStat* st) override { return target_.statOpen(fd, st); }
  int freeBytes(const std::string& p, uint64_t* b) override { return target_.freeBytes(p, b); }
  int readWhole(const std::string& p, std::string* c) override { return target_.readWhole(p, c); }

 protected:
  FileSystem& target_;
};

// The real file system with faults on demand, for the promises about files:
// an error for the next calls of one kind (optionally only on paths that hold
// a given text), a disk that fills after so many bytes, a log of the calls
// that change what survives a crash, and the crash itself:
// dropUnsyncedData() puts every file and name this object touched back to
// what the last sync made durable (a file never synced is empty, a rename
// whose folder was never synced is undone), as a power cut would.
class FaultFileSystem : public FileSystemWrapper {
 public:
  enum class Op { Create, Write, Sync, SyncDirectory, Rename, RenameNoReplace, Link, Remove, MakeDirectories, Lock };

  explicit FaultFileSystem(FileSystem& target = SystemFileSystem()) : FileSystemWrapper(target) {}

  // The next `times` calls of op (on a path containing pathPart, when given)
  // fail with err.
  void failNext(Op op, int err, const std::string& pathPart = {}, int times = 1);
  // Writes beyond this many more bytes fail with ENOSPC (the part that fits
  // is written first, as a real full disk does).
  void limitSpace(int64_t bytes);
  // "sync <path>", "syncdir <folder>", "rename <from> <to>", … in call order.
  std::vector<std::string> log() const;
  void dropUnsyncedData();

  int createExclusive(const std::string& p, unsigned mode, int* fd) override;
  int write(int fd, const char* d, size_t n) override;
  int sync(int fd) override;
  int syncDirectory(const std::string& p) override;
  int close(int fd) override;
  int lock(int fd, bool wait) override;
  int rename(const std::string& a, const std::string& b) override;
  int renameNoReplace(const std::string& a, const std::string& b) override;
  int link(const std::string& a, const std::string& b) override;
  int remove(const std::string& p) override;
  int makeDirectories(const std::string& p) override;

 private:
  struct Fault {
    Op op;
    int err;
    std::string pathPart;
    int times;
  };
  // What a name holds after a crash: nothing, or an inode's durable content.
  struct Durable {
    bool exists = false;
    uint64_t inode = 0;
  };
  struct Pending {
    std::string path;
    Durable now;
  };

  int injected(Op op, const std::string& path);  // 0 when no fault applies
  void note(const std::string& entry);
  void touch(const std::string& path) REQUIRES(mutex_);
  uint64_t inodeOf(const std::string& path) REQUIRES(mutex_);
  void changeName(const std::string& path, Durable now) REQUIRES(mutex_);
  // A rename of either kind, as the log and the durable names see it.
  int moveName(const std::string& a, const std::string& b, const std::function<int()>& move);

  mutable Mutex mutex_;
  std::vector<Fault> faults_ GUARDED_BY(mutex_);
  std::optional<int64_t> spaceLeft_ GUARDED_BY(mutex_);
  std::vector<std::string> log_ GUARDED_BY(mutex_);
  std::map<int, std::string> openFiles_ GUARDED_BY(mutex_);            // fd -> path it was created as
  std::map<uint64_t, std::string> durableContent_ GUARDED_BY(mutex_);  // inode -> content as of its last sync
  std::map<std::string, Durable> durableNames_ GUARDED_BY(mutex_);     // path -> what survives a crash
  std::vector<Pending> pendingNames_ GUARDED_BY(mutex_);               // name changes whose folder was not synced
};

}  // namespace platform
