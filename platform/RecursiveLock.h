#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

// A lock its holder may take again (each take needs its own release), with a
// timed wait. Callers keep their own owner texts and traces around it.
//
// Built on a plain mutex and a condition variable rather than
// std::recursive_timed_mutex: ThreadSanitizer (GCC 12) does not see a lock
// taken through try_lock_for and then reports its release as an error, which
// would hide real reports in the thread tests.
class RecursiveLock {
 public:
  void lock() {
    std::unique_lock<std::mutex> guard(mutex_);
    acquire(guard, [&] {
      freed_.wait(guard, [&] { return count_ == 0; });
      return true;
    });
  }

  bool tryLockFor(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> guard(mutex_);
    return acquire(guard, [&] { return freed_.wait_for(guard, timeout, [&] { return count_ == 0; }); });
  }

  // False (and nothing released) when the calling thread does not hold it.
  bool unlock() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (count_ == 0 || owner_ != std::this_thread::get_id()) return false;
    if (--count_ == 0) {
      owner_ = std::thread::id();
      freed_.notify_one();
    }
    return true;
  }

 private:
  template <typename Wait>
  bool acquire(std::unique_lock<std::mutex>&, Wait wait) {
    if (count_ > 0 && owner_ == std::this_thread::get_id()) {
      ++count_;
      return true;
    }
    if (!wait()) return false;
    owner_ = std::this_thread::get_id();
    count_ = 1;
    return true;
  }

  std::mutex mutex_;
  std::condition_variable freed_;  // signalled when count_ drops to 0
  std::thread::id owner_;          // GUARDED_BY(mutex_)
  int count_ = 0;                  // GUARDED_BY(mutex_)
};

}  // namespace platform
