#include "platform/InstanceBlock.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace platform {
namespace {

constexpr size_t kWindowOffset = 0;
constexpr size_t kCountOffset = 4;
constexpr size_t kSlotsOffset = 8;

static_assert(kSlotsOffset + InstanceBlock::kSlots * InstanceBlock::kSlotSize == InstanceBlock::kSize);

bool isContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }
bool isLead(uint8_t b) { return (b & 0xC0) == 0xC0; }

}  // namespace

int32_t InstanceBlock::window() const {
  // The block is page-aligned, so offset 0 suits an atomic int32.
  return std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(bytes_ + kWindowOffset)).load();
}

void InstanceBlock::setWindow(int32_t pid) {
  std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(bytes_ + kWindowOffset)).store(pid);
}

void InstanceBlock::writeArguments(const std::vector<std::string>& args) {
  int32_t count = static_cast<int32_t>(std::min<size_t>(args.size(), kSlots));
  std::memcpy(bytes_ + kCountOffset, &count, sizeof count);
  for (int32_t i = 0; i < count; ++i) {
    std::string text = cutArgument(args[static_cast<size_t>(i)]);
    std::memcpy(bytes_ + kSlotsOffset + kSlotSize * static_cast<size_t>(i), text.c_str(), text.size() + 1);
  }
}

std::vector<std::string> InstanceBlock::readArguments() const {
  int32_t count = 0;
  std::memcpy(&count, bytes_ + kCountOffset, sizeof count);
  count = std::clamp<int32_t>(count, 0, kSlots);
  std::vector<std::string> args;
  args.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const char* slot = reinterpret_cast<const char*>(bytes_ + kSlotsOffset + kSlotSize * static_cast<size_t>(i));
    args.emplace_back(slot, ::strnlen(slot, kArgumentMax));
  }
  return args;
}

std::string InstanceBlock::cutArgument(const std::string& arg) {
  size_t length = ::strnlen(arg.c_str(), arg.size());
  if (length <= kArgumentMax) return arg.substr(0, length);
  // arg[cut] is the first byte left out. If it continues a character, step
  // back to that character's lead byte and leave the whole character out.
  size_t cut = kArgumentMax;
  size_t back = cut;
  while (back > cut - 3 && isContinuation(static_cast<uint8_t>(arg[back]))) --back;
  if (back != cut && isLead(static_cast<uint8_t>(arg[back]))) cut = back;
  return arg.substr(0, cut);
}

}  // namespace platform
