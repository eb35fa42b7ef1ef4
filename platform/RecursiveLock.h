#pragma once

#include <chrono>
#include <mutex>

namespace platform {

// A lock its holder may take again (each take needs its own release), with a
// timed wait. Callers keep their own owner texts and traces around it.
class RecursiveLock {
 public:
  void lock() { mutex_.lock(); }
  bool tryLockFor(std::chrono::milliseconds timeout) { return mutex_.try_lock_for(timeout); }
  void unlock() { mutex_.unlock(); }

 private:
  std::recursive_timed_mutex mutex_;
};

}  // namespace platform
