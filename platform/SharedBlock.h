#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// A named block of POSIX shared memory that only this user can open (mode
// 0600, whatever the umask). A block that exists but is not this user's alone
// (another owner, group or other permission bits, not a regular file) is
// refused, so no other user can read or plant what is in it.
//
// The block also carries byte-range locks (open-file-description locks, so
// two objects in one process conflict just like two processes do). A lock is
// dropped by the kernel when its object goes away, also when the process
// crashes; that is what makes the locks usable as a liveness sign.
class SharedBlock {
 public:
  // Opens the block, creating it if needed, and maps `size` bytes of it.
  // nullptr with a reason when it cannot be opened, sized or mapped; then
  // `notOurs` (when given) tells whether the name holds something this user
  // must not use (platform/SharedNames.h), as opposed to a failure of the system.
  static std::unique_ptr<SharedBlock> open(const std::string& name, size_t size, std::string* error,
                                           bool* notOurs = nullptr);
  // Removes the name; holders keep their mapping. False when there was none.
  static bool remove(const std::string& name);
  // Where the system keeps the block of that name (glibc: /dev/shm/NAME).
  static std::string pathOf(const std::string& name);

  ~SharedBlock();
  SharedBlock(const SharedBlock&) = delete;
  SharedBlock& operator=(const SharedBlock&) = delete;

  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

  // Takes the one-byte lock at offset without waiting; false when another
  // object holds it.
  bool tryLock(int64_t offset);
  void unlock(int64_t offset);
  // Whether some other object (here or in another process) holds the lock.
  bool lockedElsewhere(int64_t offset) const;

 private:
  SharedBlock(int fd, uint8_t* data, size_t size) : fd_(fd), data_(data), size_(size) {}
  int fd_;
  uint8_t* data_;
  size_t size_;
};

}  // namespace platform
