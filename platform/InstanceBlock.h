#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The fixed layout of the single-instance hand-off's shared block, in the
// machine's (little-endian) order:
//   offset 0   int32  window: process id of the instance that receives hand-offs
//   offset 4   int32  count: arguments of the hand-off not delivered yet,
//              counting the ones in the slots
//   offset 8   10 slots of 300 bytes, the first min(count, 10) of those
//              arguments, each zero-terminated, at most 299 bytes; bytes
//              after the terminator are left as they were.
// A start with more than ten arguments hands them over in rounds of ten: a
// count above 10 says that more rounds follow. A reader that knows only one
// round clamps the count to 10 and still reads every round correctly, as
// separate hand-offs. A view only interprets bytes; it owns nothing.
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

  // Whether an argument can be handed over unchanged: at most 299 bytes and
  // no zero byte. Nothing is ever cut: a shortened path names another file.
  static bool fits(const std::string& arg);

  // The number of rounds that carry n arguments (one for none: it still
  // brings the window to the front).
  static size_t rounds(size_t n) { return n == 0 ? 1 : (n + kSlots - 1) / kSlots; }

  // Writes the round that starts with args[first]: count = args.size() -
  // first, the next (at most) ten arguments in the slots. Throws
  // std::length_error, writing nothing, when one of them does not fit.
  void writeRound(const std::vector<std::string>& args, size_t first);

  struct Round {
    std::vector<std::string> args;  // the arguments in the slots
    size_t following = 0;           // arguments announced for later rounds
  };
  // The round in the block. A count outside its range or a slot without its
  // terminator (another writer's fault) cannot make this read past the block.
  Round readRound() const;

 private:
  uint8_t* bytes_;
};

}  // namespace platform
