#pragma once

#include "platform/SharedNames.h"

#include <memory>
#include <string>

#include <semaphore.h>

namespace platform {

// A named POSIX counting semaphore that only this user can open (mode 0600,
// whatever the umask); one that is not this user's alone (another owner,
// group or other permission bits) is refused.
class SharedSemaphore {
 public:
  enum class WaitResult { Signalled, TimedOut, Failed };

  // Replaces whatever semaphore had this name by a new one with the given
  // count. Holders of the old one keep it, detached from the name, so they can
  // no longer disturb anyone who opens the name afterwards.
  static std::unique_ptr<SharedSemaphore> createFresh(const std::string& name, unsigned count, std::string* error);
  // Opens an existing semaphore; nullptr with a reason when there is none or
  // it is not this user's alone.
  static std::unique_ptr<SharedSemaphore> openExisting(const std::string& name, std::string* error);
  static bool remove(const std::string& name);
  // Whether the name is free, or holds a semaphore this user may use
  // (platform/SharedNames.h), without opening it.
  static NameState inspect(const std::string& name, std::string* why);
  // Where the system keeps the semaphore of that name (glibc: /dev/shm/sem.*).
  static std::string pathOf(const std::string& name);

  ~SharedSemaphore();
  SharedSemaphore(const SharedSemaphore&) = delete;
  SharedSemaphore& operator=(const SharedSemaphore&) = delete;

  // Waits at most timeoutMs (0: only takes a count that is there), on the
  // monotonic clock so a change of the wall clock cannot stretch the wait.
  WaitResult wait(int timeoutMs);
  // Waits without a limit; Failed only when the semaphore is unusable.
  WaitResult waitForever();
  void post();
  // Posts only when the count is 0: the release of a semaphore whose maximum
  // count is 1. (Not atomic; callers use it where no one else releases.)
  void postUpToOne();
  int value() const;

 private:
  explicit SharedSemaphore(sem_t* sem) : sem_(sem) {}
  static std::unique_ptr<SharedSemaphore> adopt(sem_t* sem, const std::string& name, std::string* error);
  sem_t* sem_;
};

}  // namespace platform
