#pragma once

#include "platform/ThreadAnnotations.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

// std::mutex as a lock the thread-safety check knows (libstdc++'s carries no
// annotations): fields name it in GUARDED_BY and a build with Clang proves
// every access holds it. Constant-initialised, so a namespace-scope Mutex
// exists before any thread can take it.
class CAPABILITY("mutex") Mutex {
 public:
  constexpr Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock() ACQUIRE() { mutex_.lock(); }
  void unlock() RELEASE() { mutex_.unlock(); }

 private:
  friend class CondVar;
  std::mutex mutex_;
};

// Holds a Mutex for its scope.
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
  ~MutexLock() RELEASE() { mutex_.unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex& mutex_;
};

// A condition variable for a Mutex the caller holds. Waits are single
// (callers loop on their own condition), so the condition is read in the
// caller's body, where the check sees the lock held, and not in a lambda,
// where it cannot.
class CondVar {
 public:
  // Releases mutex while waiting and holds it again on return; may return
  // without a notification.
  void wait(Mutex& mutex) REQUIRES(mutex) {
    std::unique_lock<std::mutex> lock(mutex.mutex_, std::adopt_lock);
    condition_.wait(lock);
    lock.release();
  }
  // The same, returning false once deadline has passed.
  bool waitUntil(Mutex& mutex, std::chrono::steady_clock::time_point deadline) REQUIRES(mutex) {
    std::unique_lock<std::mutex> lock(mutex.mutex_, std::adopt_lock);
    bool timedOut = condition_.wait_until(lock, deadline) == std::cv_status::timeout;
    lock.release();
    return !timedOut;
  }
  void notifyOne() { condition_.notify_one(); }
  void notifyAll() { condition_.notify_all(); }

 private:
  std::condition_variable condition_;
};

}  // namespace platform
