#pragma once

#include "platform/Mutex.h"
#include "platform/ThreadAnnotations.h"

#include <chrono>
#include <thread>

namespace platform {

// A lock its holder may take again (each take needs its own release), with a
// timed wait. Callers keep their own owner texts and traces around it.
//
// Built on a plain mutex and a condition variable rather than
// std::recursive_timed_mutex: ThreadSanitizer (GCC 12) does not see a lock
// taken through try_lock_for and then reports its release as an error, which
// would hide real reports in the thread tests.
//
// To the thread-safety check it is an ordinary lock: it does not know
// re-entry, so a function that takes it twice itself draws a warning, while
// a call into a function that takes it again does not.
class CAPABILITY("mutex") RecursiveLock {
 public:
  void lock() ACQUIRE() {
    MutexLock hold(mutex_);
    if (takeAgain()) return;
    while (count_ != 0) freed_.wait(mutex_);
    take();
  }

  bool tryLockFor(std::chrono::milliseconds timeout) TRY_ACQUIRE(true) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    MutexLock hold(mutex_);
    if (takeAgain()) return true;
    while (count_ != 0) {
      if (!freed_.waitUntil(mutex_, deadline) && count_ != 0) return false;
    }
    take();
    return true;
  }

  // False (and nothing released) when the calling thread does not hold it.
  bool unlock() RELEASE() {
    MutexLock hold(mutex_);
    if (count_ == 0 || owner_ != std::this_thread::get_id()) return false;
    if (--count_ == 0) {
      owner_ = std::thread::id();
      freed_.notifyOne();
    }
    return true;
  }

 private:
  bool takeAgain() REQUIRES(mutex_) {
    if (count_ == 0 || owner_ != std::this_thread::get_id()) return false;
    ++count_;
    return true;
  }
  void take() REQUIRES(mutex_) {
    owner_ = std::this_thread::get_id();
    count_ = 1;
  }

  Mutex mutex_;
  CondVar freed_;  // signalled when count_ drops to 0
  std::thread::id owner_ GUARDED_BY(mutex_);
  int count_ GUARDED_BY(mutex_) = 0;
};

}  // namespace platform
