/*
 * Checks the byte layout of the block that starts use to pass file arguments, and the session id
 * that decides which starts meet. A round holds a window id, a count and up to ten 300-byte slots.
 * A reader gets back the arguments of one round and how many still follow. Each test works on a
 * local array, so bytes can be set, inspected and damaged directly. The cases cover which
 * arguments fit, refusal without partial writes, bounded reads of a corrupt count, and session
 * matching.
 */
#include "platform/InstanceBlock.h"
#include "platform/SharedNames.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using platform::InstanceBlock;

std::string Repeat(char c, size_t n) { return std::string(n, c); }

// Builds "/v/1.mp4" to "/v/<n>.mp4"; one-digit numbers give 8-byte paths and two-digit numbers
// give 9-byte paths, which the layout checks rely on.
std::vector<std::string> Numbered(int n) {
  std::vector<std::string> args;
  for (int i = 1; i <= n; ++i) args.push_back("/v/" + std::to_string(i) + ".mp4");
  return args;
}

// The count is the int32 at offset 4, read in host byte order, just after the int32 window id at
// offset 0.
int32_t CountField(const std::array<uint8_t, InstanceBlock::kSize>& bytes) {
  int32_t count = 0;
  std::memcpy(&count, bytes.data() + 4, 4);
  return count;
}

TEST(OneInstanceBlockTest, OnlyArgumentsThatFitASlotUnchangedAreHandedOver) {
  struct Case {
    const char* what;
    std::string argument;
    bool fits;
  };
  // A slot is 300 bytes with a terminator, so 299 bytes is the limit, measured in bytes, not
  // characters: 297 plus the two-byte é is 299 and fits, while 298 plus it is 300 and does not. An
  // embedded zero is refused because a terminated slot would end the path early.
  const std::vector<Case> cases = {
      {"short", "/videos/clip.mp4", true},
      {"exactly 299 bytes", Repeat('a', 299), true},
      {"300 bytes", Repeat('a', 300), false},
      {"1000 bytes", Repeat('b', 1000), false},
      {"297 bytes and a two-byte character", Repeat('a', 297) + "\xC3\xA9", true},
      {"298 bytes and a two-byte character", Repeat('a', 298) + "\xC3\xA9", false},
      {"embedded zero", std::string("ab\0cd", 5), false},
  };
  for (const Case& c : cases) EXPECT_EQ(InstanceBlock::fits(c.argument), c.fits) << c.what;
}

TEST(OneInstanceBlockTest, RoundsOfTenKeepTheLayout) {
  std::array<uint8_t, InstanceBlock::kSize> bytes;
  // 0xEE marks every byte not written, so stray writes past a terminator show up.
  bytes.fill(0xEE);
  InstanceBlock block(bytes.data());
  block.setWindow(4242);
  const std::vector<std::string> twelve = Numbered(12);
  ASSERT_EQ(InstanceBlock::rounds(twelve.size()), 2u);

  block.writeRound(twelve, 0);
  int32_t window = 0;
  std::memcpy(&window, bytes.data(), 4);
  EXPECT_EQ(window, 4242);
  // The count written is how many arguments remain from the start index: 12 − 0 = 12 here, and 12
  // − 10 = 2 in the second round.
  EXPECT_EQ(CountField(bytes), 12) << "all twelve announced";
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 8), "/v/1.mp4");
  // Slots start at offset 8 and are 300 bytes apart, so the tenth argument sits at 8 + 300 × 9.
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 8 + 300 * 9), "/v/10.mp4");
  // "/v/1.mp4" is 8 bytes, so its terminator is at 8 + 8 and byte 8 + 9 must still be 0xEE.
  EXPECT_EQ(bytes[8 + 9], 0xEE) << "only the text and its terminator are written";
  InstanceBlock::Round first = block.readRound();
  EXPECT_EQ(first.args, std::vector<std::string>(twelve.begin(), twelve.begin() + 10));
  EXPECT_EQ(first.following, 2u);

  block.writeRound(twelve, 10);
  EXPECT_EQ(CountField(bytes), 2);
  InstanceBlock::Round second = block.readRound();
  EXPECT_EQ(second.args, std::vector<std::string>(twelve.begin() + 10, twelve.end()));
  EXPECT_EQ(second.following, 0u);

  // A start without files still makes one (empty) round: it raises the window.
  EXPECT_EQ(InstanceBlock::rounds(0), 1u);
  // An empty list still writes a round with count 0, so the reader sees no arguments and none
  // following.
  block.writeRound({}, 0);
  EXPECT_TRUE(block.readRound().args.empty());
  EXPECT_EQ(block.readRound().following, 0u);
}

TEST(OneInstanceBlockTest, ArgumentThatDoesNotFitLeavesTheBlockAsItWas) {
  std::array<uint8_t, InstanceBlock::kSize> bytes;
  bytes.fill(0);
  InstanceBlock block(bytes.data());
  block.writeRound({"/v/kept.mp4"}, 0);
  const auto before = bytes;

  // The overlong path is fourth, after three paths that would fit. The unchanged bytes show that
  // every argument is checked before any slot or field is written.
  std::vector<std::string> args = Numbered(3);
  args.push_back("/v/" + Repeat('L', 400) + ".mp4");
  EXPECT_THROW(block.writeRound(args, 0), std::length_error);
  EXPECT_EQ(bytes, before);
}

TEST(OneInstanceBlockTest, DamagedBlockIsReadWithinItsBounds) {
  std::array<uint8_t, InstanceBlock::kSize> bytes;
  bytes.fill('z');  // no terminator anywhere
  InstanceBlock block(bytes.data());
  struct Case {
    int32_t count;
    size_t here, following;
  };
  // A negative or zero count reads nothing. A larger count reads at most ten slots and reports the
  // rest as following, e.g. 11 gives 10 here and 1 following.
  for (const Case& c : std::vector<Case>{{-3, 0, 0}, {0, 0, 0}, {11, 10, 1}, {1 << 30, 10, (1u << 30) - 10}}) {
    std::memcpy(bytes.data() + 4, &c.count, 4);
    InstanceBlock::Round round = block.readRound();
    ASSERT_EQ(round.args.size(), c.here) << c.count;
    EXPECT_EQ(round.following, c.following) << c.count;
    // With no terminator, each slot is cut to 299 bytes instead of running into the next slot.
    for (const std::string& arg : round.args) EXPECT_EQ(arg, Repeat('z', 299));
  }
}

// Starts meet when their environment names the same desktop, and only then.
TEST(OneInstanceBlockTest, SessionIsTheRuntimeFolderAndTheDisplay) {
  struct Case {
    const char* what;
    std::array<const char*, 3> a, b;  // XDG_RUNTIME_DIR, WAYLAND_DISPLAY, DISPLAY
    bool same;
  };
  const std::vector<Case> cases = {
      {"same everything", {"/run/user/1000", "", ":0"}, {"/run/user/1000", "", ":0"}, true},
      {"screen number", {"/run/user/1000", "", ":0"}, {"/run/user/1000", "", ":0.0"}, true},
      {"other display", {"/run/user/1000", "", ":0"}, {"/run/user/1000", "", ":1"}, false},
      {"forwarded display", {"/run/user/1000", "", ":10"}, {"/run/user/1000", "", "localhost:10"}, false},
      {"other runtime folder", {"/run/user/1000", "", ":0"}, {"/tmp/rt", "", ":0"}, false},
      {"Wayland, with and without DISPLAY",
       {"/run/user/1000", "wayland-0", ":0"},
       {"/run/user/1000", "wayland-0", ""},
       true},
      {"other Wayland display", {"/run/user/1000", "wayland-0", ""}, {"/run/user/1000", "wayland-1", ""}, false},
      {"Wayland and X", {"/run/user/1000", "wayland-0", ":0"}, {"/run/user/1000", "", ":0"}, false},
      {"no desktop", {"", "", ""}, {"", "", ""}, true},
  };
  for (const Case& c : cases) {
    std::string a = platform::SessionIdOf(c.a[0], c.a[1], c.a[2]);
    std::string b = platform::SessionIdOf(c.b[0], c.b[1], c.b[2]);
    // The id is always 12 characters. The cases expect a screen suffix to be ignored, a
    // host-qualified DISPLAY to differ, and DISPLAY not to matter once WAYLAND_DISPLAY is set.
    EXPECT_EQ(a.size(), 12u);
    EXPECT_EQ(a == b, c.same) << c.what;
  }
}

}  // namespace
