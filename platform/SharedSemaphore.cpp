/*
 * Wraps a named POSIX semaphore that only this user may open. Both ways in, createFresh and
 * openExisting, pass the handle to adopt, which closes it again unless ownedAndPrivate finds the
 * file glibc keeps under /dev/shm to be a regular file of this user with no group or other bits; a
 * mode that the umask narrowed is put back to 0600. wait turns a relative timeout into an absolute
 * deadline on the monotonic clock, and postUpToOne reads the count first so the semaphore never
 * rises above one through it.
 */
#include "platform/SharedSemaphore.h"

#include "platform/ErrorText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace platform {
namespace {

constexpr mode_t kUserOnly = S_IRUSR | S_IWUSR;

void setError(std::string* error, const std::string& what, int err) {
  if (error) *error = ErrnoText(what, err);
}

// sem_open offers no descriptor, so ownership and mode are checked on the
// file that glibc keeps for the name. Another user cannot swap that file
// between the open and the check: /dev/shm is sticky.
bool ownedAndPrivate(const std::string& name, std::string* error) {
  std::string path = SharedSemaphore::pathOf(name);
  std::string why;
  // why is left empty only when the name is Free, so an empty reason means the file vanished after
  // sem_open.
  if (InspectObjectFile(path, &why) != NameState::Usable) {
    if (error) *error = name + " " + (why.empty() ? "is gone" : why);
    return false;
  }
  // The umask may have taken the owner's bits away.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    setError(error, "stat " + path, errno);
    return false;
  }
  // Usable has already ruled out group and other bits, so a remaining difference lies in the owner
  // or special bits; chmod sets exactly 0600.
  if ((st.st_mode & 07777) != kUserOnly && ::chmod(path.c_str(), kUserOnly) != 0) {
    setError(error, "chmod " + path, errno);
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<SharedSemaphore> SharedSemaphore::createFresh(const std::string& name, unsigned count,
                                                              std::string* error) {
  ::sem_unlink(name.c_str());
  // If another start recreates the name between the unlink and this call, O_EXCL makes sem_open
  // fail with EEXIST, which adopt reports.
  sem_t* sem = ::sem_open(name.c_str(), O_CREAT | O_EXCL, kUserOnly, count);
  return adopt(sem, name, error);
}

std::unique_ptr<SharedSemaphore> SharedSemaphore::openExisting(const std::string& name, std::string* error) {
  // No O_CREAT: a missing name fails with ENOENT instead of creating one.
  sem_t* sem = ::sem_open(name.c_str(), 0);
  return adopt(sem, name, error);
}

std::unique_ptr<SharedSemaphore> SharedSemaphore::adopt(sem_t* sem, const std::string& name, std::string* error) {
  if (sem == SEM_FAILED) {
    setError(error, "sem_open " + name, errno);
    return nullptr;
  }
  if (!ownedAndPrivate(name, error)) {
    ::sem_close(sem);
    return nullptr;
  }
  return std::unique_ptr<SharedSemaphore>(new SharedSemaphore(sem));
}

bool SharedSemaphore::remove(const std::string& name) { return ::sem_unlink(name.c_str()) == 0; }

NameState SharedSemaphore::inspect(const std::string& name, std::string* why) {
  return InspectObjectFile(pathOf(name), why);
}

std::string SharedSemaphore::pathOf(const std::string& name) {
  return "/dev/shm/sem." + (name.starts_with("/") ? name.substr(1) : name);
}

SharedSemaphore::~SharedSemaphore() { ::sem_close(sem_); }

SharedSemaphore::WaitResult SharedSemaphore::wait(int timeoutMs) {
  struct timespec deadline {};
  ::clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += timeoutMs / 1000;
  deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
  // Carries whole seconds out of tv_nsec: at 5.9 s with a timeout of 1500 ms, tv_sec gains 1 and
  // tv_nsec reaches 1.4e9, so it becomes 7 s and 0.4e9.
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  for (;;) {
    if (::sem_clockwait(sem_, CLOCK_MONOTONIC, &deadline) == 0) return WaitResult::Signalled;
    // A retry keeps the same absolute deadline, so signals do not lengthen the total wait.
    if (errno == EINTR) continue;
    return errno == ETIMEDOUT ? WaitResult::TimedOut : WaitResult::Failed;
  }
}

SharedSemaphore::WaitResult SharedSemaphore::waitForever() {
  for (;;) {
    if (::sem_wait(sem_) == 0) return WaitResult::Signalled;
    if (errno != EINTR) return WaitResult::Failed;
  }
}

void SharedSemaphore::post() { ::sem_post(sem_); }

void SharedSemaphore::postUpToOne() {
  // Also posts when value() returns -1, because it could not read the count.
  if (value() <= 0) ::sem_post(sem_);
}

int SharedSemaphore::value() const {
  int v = 0;
  // -1 is the failure mark; a count read successfully is never below 0 on Linux.
  if (::sem_getvalue(sem_, &v) != 0) return -1;
  return v;
}

}  // namespace platform
