#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The fixed layout of the single-instance hand-off's shared block, in the
// machine's (little-endian) order:
//   offset 0   int32  window: process id of the instance that receives hand-offs
//   offset 4   int32  count: arguments in the slots, 0..10
//   offset 8   10 slots of 300 bytes, each a zero-terminated argument of at
//              most 299 bytes; bytes after the terminator are left as they were.
// A view only interprets bytes; it owns nothing.
class InstanceBlock {
 public:
  static constexpr size_t kSize = 3008;
  static constexpr int kSlots = 10;
  static constexpr size_t kSlotSize = 300;
  static constexpr size_t kArgumentMax = kSlotSize - 1;

  explicit InstanceBlock(uint8_t* bytes) : bytes_(bytes) {}

  // Read and written by different processes without the turn, so atomically.
  int32_t window() const;
  void setWindow(int32_t pid);

  // Writes min(n, 10) into count and each of those arguments, cut to fit,
  // into its slot.
  void writeArguments(const std::vector<std::string>& args);
  // The arguments in the slots. A count outside 0..10 or a slot without its
  // terminator (another writer's fault) cannot make this read past the block.
  std::vector<std::string> readArguments() const;

  // An argument as it fits a slot: at most 299 bytes, stopping at an embedded
  // zero. A UTF-8 character that would be split by the cut is left out whole;
  // bytes that are not UTF-8 are cut at 299 exactly.
  static std::string cutArgument(const std::string& arg);

 private:
  uint8_t* bytes_;
};

}  // namespace platform
