#include "platform/RecursiveLock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(RecursiveLockTest, ReentrantForTheHolderExclusiveForOthers) {
  platform::RecursiveLock lock;
  EXPECT_FALSE(lock.unlock());  // nobody holds it: nothing to release
  lock.lock();
  EXPECT_TRUE(lock.tryLockFor(std::chrono::milliseconds(0)));  // the holder again
  bool otherGot = true;
  bool otherReleased = true;
  std::thread other([&] {
    otherGot = lock.tryLockFor(std::chrono::milliseconds(20));
    otherReleased = lock.unlock();  // not the holder
  });
  other.join();
  EXPECT_FALSE(otherGot);
  EXPECT_FALSE(otherReleased);
  lock.unlock();
  std::thread stillHeld([&] { otherGot = lock.tryLockFor(std::chrono::milliseconds(0)); });
  stillHeld.join();
  EXPECT_FALSE(otherGot);  // one release per take
  lock.unlock();
  std::thread free([&] {
    otherGot = lock.tryLockFor(std::chrono::milliseconds(0));
    if (otherGot) lock.unlock();
  });
  free.join();
  EXPECT_TRUE(otherGot);
}

// A thread waiting for the lock, with or without a time limit, gets it when
// the holder's last release comes within the limit.
TEST(RecursiveLockTest, WaitersGetTheLockOnTheLastRelease) {
  platform::RecursiveLock lock;
  lock.lock();
  lock.lock();
  bool timedGot = false;
  bool plainGot = false;
  std::thread timed([&] {
    timedGot = lock.tryLockFor(std::chrono::seconds(60));
    if (timedGot) lock.unlock();
  });
  std::thread plain([&] {
    lock.lock();
    plainGot = true;
    lock.unlock();
  });
  lock.unlock();
  lock.unlock();
  timed.join();
  plain.join();
  EXPECT_TRUE(timedGot);
  EXPECT_TRUE(plainGot);
}

}  // namespace
