/*
 * Wraps another file system: each faultable call first asks injected() for a scripted errno, then
 * forwards to target_. Successful creates, renames, links and removes wait in pendingNames_ and
 * become durable names only when syncDirectory() covers their folder, while sync() files a file's
 * content under its inode. touch() snapshots a name before this object first changes it, and
 * dropUnsyncedData() rewrites every touched name from those tables. injected() and note() take
 * mutex_ themselves, so callers use them outside the lock.
 */
#include "platform/fakes/FaultFileSystem.h"

#include "platform/DurableFile.h"

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace platform {
namespace {

// Lexical only, so "a/./b" and "a//b" share one key; symlinks are not resolved.
std::string Normal(const std::string& path) { return std::filesystem::path(path).lexically_normal().string(); }

}  // namespace

void FaultFileSystem::failNext(Op op, int err, const std::string& pathPart, int times) {
  MutexLock lock(mutex_);
  faults_.push_back({op, err, pathPart, times});
}

void FaultFileSystem::limitSpace(int64_t bytes) {
  MutexLock lock(mutex_);
  spaceLeft_ = bytes;
}

std::vector<std::string> FaultFileSystem::log() const {
  MutexLock lock(mutex_);
  return log_;
}

int FaultFileSystem::injected(Op op, const std::string& path) {
  MutexLock lock(mutex_);
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    // The first matching fault wins, in failNext order; an empty pathPart matches any path,
    // including the empty path of an unknown fd.
    if (it->op != op || (!it->pathPart.empty() && path.find(it->pathPart) == std::string::npos)) continue;
    int err = it->err;
    // Example: failNext(Op::Write, EIO, "log", 2) fails two writes to a path containing "log",
    // then disappears.
    if (--it->times <= 0) faults_.erase(it);
    return err;
  }
  return 0;
}

void FaultFileSystem::note(const std::string& entry) {
  MutexLock lock(mutex_);
  log_.push_back(entry);
}

uint64_t FaultFileSystem::inodeOf(const std::string& path) {
  FileStat st;
  return target_.stat(path, false, &st) == 0 ? st.id.inode : 0;
}

void FaultFileSystem::touch(const std::string& path) {
  std::string key = Normal(path);
  // Only the first touch sets the baseline; by a later one the name may already differ from what
  // is durable.
  if (durableNames_.count(key)) return;
  // What was there before this object first touched the name counts as
  // synced long ago.
  FileStat st;
  Durable before;
  if (target_.stat(key, false, &st) == 0 && st.regular) {
    before = {true, st.id.inode};
    // Content already recorded for this inode, as by sync(), is kept rather than replaced with the
    // current bytes.
    if (!durableContent_.count(st.id.inode)) target_.readWhole(key, &durableContent_[st.id.inode]);
  }
  durableNames_[key] = before;
}

void FaultFileSystem::changeName(const std::string& path, Durable now) { pendingNames_.push_back({Normal(path), now}); }

int FaultFileSystem::createExclusive(const std::string& p, unsigned mode, int* fd) {
  if (int e = injected(Op::Create, p)) return e;
  MutexLock lock(mutex_);
  touch(p);
  int e = target_.createExclusive(p, mode, fd);
  if (e == 0) {
    openFiles_[*fd] = Normal(p);
    changeName(p, {true, inodeOf(p)});
  }
  return e;
}

int FaultFileSystem::write(int fd, const char* d, size_t n) {
  std::string path;
  {
    MutexLock lock(mutex_);
    auto it = openFiles_.find(fd);
    // Only fds from createExclusive have a path here; others get an empty one.
    if (it != openFiles_.end()) path = it->second;
  }
  if (int e = injected(Op::Write, path)) return e;
  size_t fits = n;
  {
    MutexLock lock(mutex_);
    if (spaceLeft_) {
      // Example: with 10 bytes left, a 25-byte write writes 10 and returns ENOSPC; every later
      // write writes nothing.
      fits = static_cast<size_t>(std::min<int64_t>(*spaceLeft_, static_cast<int64_t>(n)));
      *spaceLeft_ -= static_cast<int64_t>(fits);
    }
  }
  if (int e = target_.write(fd, d, fits)) return e;
  return fits < n ? ENOSPC : 0;
}

int FaultFileSystem::sync(int fd) {
  std::string path;
  {
    MutexLock lock(mutex_);
    auto it = openFiles_.find(fd);
    path = it != openFiles_.end() ? it->second : "fd " + std::to_string(fd);
  }
  if (int e = injected(Op::Sync, path)) return e;
  if (int e = target_.sync(fd)) return e;
  FileStat st;
  std::string content;
  // Reads the open file through /proc/self/fd, so its bytes are found even after a rename, and
  // files them under its inode.
  if (target_.statOpen(fd, &st) == 0 && target_.readWhole("/proc/self/fd/" + std::to_string(fd), &content) == 0) {
    MutexLock lock(mutex_);
    durableContent_[st.id.inode] = std::move(content);
  }
  note("sync " + path);
  return 0;
}

int FaultFileSystem::syncDirectory(const std::string& p) {
  if (int e = injected(Op::SyncDirectory, p)) return e;
  if (int e = target_.syncDirectory(p)) return e;
  MutexLock lock(mutex_);
  std::string folder = Normal(p.empty() ? "." : p);
  std::vector<Pending> still;
  for (Pending& change : pendingNames_) {
    // Only changes in exactly the synced folder become durable; changes elsewhere keep their order
    // in pendingNames_.
    if (Normal(FolderOfPath(change.path)) == folder)
      durableNames_[change.path] = change.now;
    else
      still.push_back(std::move(change));
  }
  pendingNames_ = std::move(still);
  log_.push_back("syncdir " + folder);
  return 0;
}

int FaultFileSystem::close(int fd) {
  {
    MutexLock lock(mutex_);
    // Forgetting the path keeps a later fd with the same number from matching it.
    openFiles_.erase(fd);
  }
  return target_.close(fd);
}

int FaultFileSystem::lock(int fd, bool wait) {
  if (int e = injected(Op::Lock, "fd " + std::to_string(fd))) return e;
  return target_.lock(fd, wait);
}

int FaultFileSystem::rename(const std::string& a, const std::string& b) {
  if (int e = injected(Op::Rename, a + " " + b)) return e;
  return moveName(a, b, [&] { return target_.rename(a, b); });
}

int FaultFileSystem::renameNoReplace(const std::string& a, const std::string& b) {
  if (int e = injected(Op::RenameNoReplace, a + " " + b)) return e;
  return moveName(a, b, [&] { return target_.renameNoReplace(a, b); });
}

int FaultFileSystem::moveName(const std::string& a, const std::string& b, const std::function<int()>& move) {
  MutexLock lock(mutex_);
  touch(a);
  touch(b);
  // Taken before the move, since afterwards a no longer names the file.
  uint64_t inode = inodeOf(a);
  int e = move();
  if (e == 0) {
    changeName(a, {});
    changeName(b, {true, inode});
    log_.push_back("rename " + Normal(a) + " " + Normal(b));
  }
  return e;
}

int FaultFileSystem::link(const std::string& a, const std::string& b) {
  if (int e = injected(Op::Link, a + " " + b)) return e;
  MutexLock lock(mutex_);
  touch(b);
  int e = target_.link(a, b);
  if (e == 0) {
    changeName(b, {true, inodeOf(a)});
    log_.push_back("link " + Normal(a) + " " + Normal(b));
  }
  return e;
}

int FaultFileSystem::remove(const std::string& p) {
  if (int e = injected(Op::Remove, p)) return e;
  MutexLock lock(mutex_);
  touch(p);
  int e = target_.remove(p);
  if (e == 0) {
    changeName(p, {});
    log_.push_back("remove " + Normal(p));
  }
  return e;
}

int FaultFileSystem::makeDirectories(const std::string& p) {
  if (int e = injected(Op::MakeDirectories, p)) return e;
  return target_.makeDirectories(p);
}

void FaultFileSystem::dropUnsyncedData() {
  MutexLock lock(mutex_);
  for (const auto& [path, durable] : durableNames_) {
    // Each touched name is deleted first, so one that was never durable ends up absent.
    target_.remove(path);
    if (!durable.exists) continue;
    auto content = durableContent_.find(durable.inode);
    // An inode with no recorded content, such as a created file never synced, becomes an empty
    // file.
    std::ofstream(path, std::ios::binary) << (content == durableContent_.end() ? std::string() : content->second);
  }
  pendingNames_.clear();
  durableNames_.clear();
  durableContent_.clear();
}

}  // namespace platform
