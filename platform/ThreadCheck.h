#pragma once

#include <cassert>
#include <thread>

namespace platform {

// Remembers the thread that built it, so an object whose state only one
// thread may touch can say so in code: AssertOnThread() stops a debug build
// at the first call from any other thread. Release builds check nothing.
class ThreadCheck {
 public:
  ThreadCheck() : owner_(std::this_thread::get_id()) {}

  bool OnThread() const { return std::this_thread::get_id() == owner_; }
  void AssertOnThread() const { assert(OnThread() && "called off the thread that owns this object"); }

 private:
  std::thread::id owner_;
};

}  // namespace platform
