/*
 * Interprets the bytes of the shared hand-off block laid out in the header. The window process id
 * is read and written through atomic_ref, while the count and the slots are plain byte copies.
 * writeRound checks every argument of its round before it copies anything, so a throw leaves the
 * block as it was. readRound clamps a negative count to zero, reads at most ten slots and at most
 * 299 bytes of each.
 */
#include "platform/InstanceBlock.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace platform {
namespace {

constexpr size_t kWindowOffset = 0;
constexpr size_t kCountOffset = 4;
constexpr size_t kSlotsOffset = 8;

// 8 + 10 × 300 = 3008, so changing the slot count or slot size without kSize stops the build.
static_assert(kSlotsOffset + InstanceBlock::kSlots * InstanceBlock::kSlotSize == InstanceBlock::kSize);

}  // namespace

int32_t InstanceBlock::window() const {
  // The block is page-aligned, so offset 0 suits an atomic int32.
  return std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(bytes_ + kWindowOffset)).load();
}

void InstanceBlock::setWindow(int32_t pid) {
  std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(bytes_ + kWindowOffset)).store(pid);
}

bool InstanceBlock::fits(const std::string& arg) {
  return arg.size() <= kArgumentMax && arg.find('\0') == std::string::npos;
}

void InstanceBlock::writeRound(const std::vector<std::string>& args, size_t first) {
  first = std::min(first, args.size());
  // Example: 13 arguments and first 10 give left 3, so count 3 and three slots; first 0 gives
  // count 13 and ten slots.
  const size_t left = args.size() - first;
  const size_t here = std::min<size_t>(left, kSlots);
  for (size_t i = first; i < first + here; ++i) {
    if (!fits(args[i])) throw std::length_error("argument " + std::to_string(i + 1) + " does not fit a slot");
  }
  // A command line cannot hold 2^31 arguments; the clamp only keeps the
  // conversion defined.
  int32_t count = static_cast<int32_t>(std::min<size_t>(left, std::numeric_limits<int32_t>::max()));
  std::memcpy(bytes_ + kCountOffset, &count, sizeof count);
  for (size_t i = 0; i < here; ++i) {
    const std::string& text = args[first + i];
    // The size + 1 bytes include the terminator and fit the 300-byte slot because fits() allowed
    // at most 299.
    std::memcpy(bytes_ + kSlotsOffset + kSlotSize * i, text.c_str(), text.size() + 1);
  }
}

InstanceBlock::Round InstanceBlock::readRound() const {
  int32_t count = 0;
  std::memcpy(&count, bytes_ + kCountOffset, sizeof count);
  count = std::max<int32_t>(count, 0);
  const size_t here = std::min<size_t>(static_cast<size_t>(count), kSlots);
  Round round;
  // Example: count 13 gives here 10 and following 3.
  round.following = static_cast<size_t>(count) - here;
  round.args.reserve(here);
  for (size_t i = 0; i < here; ++i) {
    const char* slot = reinterpret_cast<const char*>(bytes_ + kSlotsOffset + kSlotSize * i);
    // strnlen stops at 299 bytes, so a slot without a terminator is read only within itself.
    round.args.emplace_back(slot, ::strnlen(slot, kArgumentMax));
  }
  return round;
}

}  // namespace platform
