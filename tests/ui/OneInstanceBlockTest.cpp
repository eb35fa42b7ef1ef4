#include "platform/InstanceBlock.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using platform::InstanceBlock;

std::string Repeat(char c, size_t n) { return std::string(n, c); }

TEST(OneInstanceBlockTest, ArgumentsAreCutToFitASlot) {
  struct Case {
    const char* what;
    std::string argument;
    std::string expected;
  };
  const std::string a298 = Repeat('a', 298);
  const std::vector<Case> cases = {
      {"short", "/videos/clip.mp4", "/videos/clip.mp4"},
      {"exactly 299", Repeat('a', 299), Repeat('a', 299)},
      {"350 characters", Repeat('b', 350), Repeat('b', 299)},
      {"two-byte character across the cut", a298 + "\xC3\xA9" + "x", a298},
      {"two-byte character just fits", Repeat('a', 297) + "\xC3\xA9" + "x", Repeat('a', 297) + "\xC3\xA9"},
      {"three-byte character across the cut", Repeat('a', 297) + "\xE2\x82\xAC", Repeat('a', 297)},
      {"four-byte character across the cut", Repeat('a', 296) + "\xF0\x9F\x98\x80", Repeat('a', 296)},
      {"bytes that are not UTF-8", a298 + "\x80\x80\x80", a298 + "\x80"},
      {"embedded zero", std::string("ab\0cd", 5), "ab"},
  };
  for (const Case& c : cases) EXPECT_EQ(InstanceBlock::cutArgument(c.argument), c.expected) << c.what;
}

TEST(OneInstanceBlockTest, LayoutKeepsItsOffsetsAndLimits) {
  std::array<uint8_t, InstanceBlock::kSize> bytes;
  bytes.fill(0xEE);
  InstanceBlock block(bytes.data());
  block.setWindow(4242);

  std::vector<std::string> twelve;
  for (int i = 1; i <= 12; ++i) twelve.push_back("/v/" + std::to_string(i) + ".mp4");
  block.writeArguments(twelve);

  int32_t window = 0, count = 0;
  std::memcpy(&window, bytes.data(), 4);
  std::memcpy(&count, bytes.data() + 4, 4);
  EXPECT_EQ(window, 4242);
  EXPECT_EQ(count, 10);
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 8), "/v/1.mp4");
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 8 + 300 * 9), "/v/10.mp4");
  // Only the text and its terminator are written.
  EXPECT_EQ(bytes[8 + 9], 0xEE);
  EXPECT_EQ(block.readArguments(), std::vector<std::string>(twelve.begin(), twelve.begin() + 10));

  // A shorter hand-off over a longer one reads back only what it wrote.
  block.writeArguments({"x"});
  EXPECT_EQ(block.readArguments(), std::vector<std::string>{"x"});
  block.writeArguments({});
  EXPECT_TRUE(block.readArguments().empty());
}

TEST(OneInstanceBlockTest, DamagedBlockIsReadWithinItsBounds) {
  std::array<uint8_t, InstanceBlock::kSize> bytes;
  bytes.fill('z');  // no terminator anywhere
  InstanceBlock block(bytes.data());
  for (int32_t count : {-3, 0, 11, 1 << 30}) {
    std::memcpy(bytes.data() + 4, &count, 4);
    std::vector<std::string> args = block.readArguments();
    size_t expected = count < 0 ? 0 : std::min<size_t>(static_cast<size_t>(count), 10);
    ASSERT_EQ(args.size(), expected) << count;
    for (const std::string& arg : args) EXPECT_EQ(arg, Repeat('z', 299));
  }
}

}  // namespace
