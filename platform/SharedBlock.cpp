#include "platform/SharedBlock.h"

#include "platform/ErrorText.h"
#include "platform/SharedNames.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

bool fail(std::string* error, const std::string& what, int err) {
  if (error) *error = ErrnoText(what, err);
  return false;
}

struct flock byteRange(short type, int64_t offset) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = offset;
  lock.l_len = 1;
  return lock;
}

}  // namespace

std::unique_ptr<SharedBlock> SharedBlock::open(const std::string& name, size_t size, std::string* error,
                                               bool* notOurs) {
  if (notOurs) *notOurs = false;
  auto refuse = [&](const std::string& why) {
    if (error) *error = name + " " + why;
    if (notOurs) *notOurs = true;
    return nullptr;
  };
  // glibc opens with O_NOFOLLOW and O_CLOEXEC; close-on-exec matters: a
  // converter child must not inherit the locks and keep a dead instance alive.
  int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT, S_IRUSR | S_IWUSR);
  if (fd < 0) {
    int err = errno;
    // Something is there that this user cannot open (another user's block, a
    // link, a folder, a block of ours without the owner's write bit).
    if (InspectObjectFile(pathOf(name), nullptr) != NameState::Free) return refuse(ErrnoText("cannot be opened", err));
    fail(error, "shm_open " + name, err);
    return nullptr;
  }
  auto closeWith = [&](const std::string& what, int err) {
    fail(error, what, err);
    ::close(fd);
    return nullptr;
  };
  std::string why;
  if (!IsUsableObjectFile(fd, &why)) {
    ::close(fd);
    return refuse(why);
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) return closeWith("fstat " + name, errno);
  // The umask may have taken the owner's bits away.
  if ((st.st_mode & 07777) != (S_IRUSR | S_IWUSR) && ::fchmod(fd, S_IRUSR | S_IWUSR) != 0)
    return closeWith("fchmod " + name, errno);
  // Growing to the same size is harmless when two starts race here, and a
  // view is only touched after its opener has made sure of the size.
  if (static_cast<size_t>(st.st_size) < size && ::ftruncate(fd, static_cast<off_t>(size)) != 0)
    return closeWith("ftruncate " + name, errno);
  void* view = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (view == MAP_FAILED) return closeWith("mmap " + name, errno);
  return std::unique_ptr<SharedBlock>(new SharedBlock(fd, static_cast<uint8_t*>(view), size));
}

bool SharedBlock::remove(const std::string& name) { return ::shm_unlink(name.c_str()) == 0; }

std::string SharedBlock::pathOf(const std::string& name) {
  return "/dev/shm/" + (name.starts_with("/") ? name.substr(1) : name);
}

SharedBlock::~SharedBlock() {
  ::munmap(data_, size_);
  ::close(fd_);  // drops every lock this object holds
}

bool SharedBlock::tryLock(int64_t offset) {
  struct flock lock = byteRange(F_WRLCK, offset);
  return ::fcntl(fd_, F_OFD_SETLK, &lock) == 0;
}

void SharedBlock::unlock(int64_t offset) {
  struct flock lock = byteRange(F_UNLCK, offset);
  ::fcntl(fd_, F_OFD_SETLK, &lock);
}

bool SharedBlock::lockedElsewhere(int64_t offset) const {
  struct flock lock = byteRange(F_WRLCK, offset);
  if (::fcntl(fd_, F_OFD_GETLK, &lock) != 0) return false;
  return lock.l_type != F_UNLCK;
}

}  // namespace platform
