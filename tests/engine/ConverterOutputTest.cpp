#include "engine/ConverterOutput.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class Output : public ::testing::Test {
 protected:
  void feed(const std::string& text) { output.addChunk(text.c_str(), static_cast<int>(text.size())); }

  std::vector<std::pair<int64_t, int64_t>> progress;
  ConverterOutput output{nullptr, [this](int64_t e, int64_t d) { progress.emplace_back(e, d); }};
};

TEST(ParseClockTime, ReadsHoursMinutesAndRoundedSeconds) {
  struct Case {
    const char* text;
    bool ok;
    int64_t seconds;
  };
  for (Case c : {Case{"00:01:30.60, start: 0.000000", true, 91}, Case{"00:00:45.20 bitrate=", true, 45},
                 Case{"01:00:00.49", true, 3600}, Case{"00:00:00.50", true, 1}, Case{"N/A, start", false, 0},
                 Case{"00:01", false, 0}, Case{"-577014:32:22.77", true, -577014LL * 3600 + 32 * 60 + 23},
                 Case{"00:00:nan", false, 0},
                 // Digits from a file name in the converter's text: too many
                 // for a number is no time, never an overflow.
                 Case{"99999999999999999999:00:00.00", false, 0}, Case{"00:99999999999999999999:00.00", false, 0},
                 Case{" +2:03:04", true, 2 * 3600 + 3 * 60 + 4}}) {
    int64_t seconds = 0;
    EXPECT_EQ(ParseClockTime(c.text, seconds), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(seconds, c.seconds) << c.text;
    }
  }
}

// The application's locale may use a comma: the converter's times use a point.
TEST(ParseClockTime, IgnoresTheLocalesDecimalComma) {
  if (!testing_support::UseCommaLocale()) GTEST_SKIP() << "no comma locale can be made here";
  int64_t seconds = 0;
  bool ok = ParseClockTime("00:01:30.60, start: 0.000000", seconds);
  testing_support::UseCLocale();
  EXPECT_TRUE(ok);
  EXPECT_EQ(seconds, 91);
}

// The converter's text arrives in chunks cut anywhere: what each sequence of
// chunks gives as the duration and the progress reports (elapsed, duration),
// with nothing left waiting after the last line end.
TEST(OutputChunks, GiveTheDurationAndTheProgress) {
  using Progress = std::vector<std::pair<int64_t, int64_t>>;
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    int64_t duration;
    Progress progress;
  };
  const Case cases[] = {
      {"duration, then a time line",
       {"Input #0, avi, from 'x.avi':\n  Duration: 00:01:30.60, start: 0.000000, bitrate: 1 kb/s\n",
        "frame=  1 fps=0.0 size=   1kB time=00:00:45.20 bitrate= 1.0kbits/s speed=1x\r"},
       91,
       {{45, 91}}},
      // Only the first duration that is not 0 counts; times before it are
      // no progress.
      {"time before any duration, an unknown one, then two",
       {"size= 1kB time=00:00:01.00 bitrate=1\n", "  Duration: N/A, bitrate: N/A\n",
        "size= 1kB time=00:00:02.00 bitrate=1\n",
        "  Duration: 00:00:10.00\n  Duration: 00:00:20.00\nsize= 1kB time=00:00:05.00 bitrate=1\n"},
       10,
       {{5, 10}}},
      {"the duration tag at the end of a line", {"Duration:\n", "00:00:10.00\n"}, 0, {}},
      {"carriage returns split when no line feed is waiting",
       {"Duration: 00:00:10.00\n", "size= time=00:00:01.00 \rsize= time=00:00:02.00 \rsize= time=00:00:03.00 \r"},
       10,
       {{1, 10}, {2, 10}, {3, 10}}},
      // A, carriage return, B, line feed: one segment; only its first time=
      // counts.
      {"a line feed later in the buffer wins over an earlier carriage return",
       {"Duration: 00:00:10.00\n", "size= time=00:00:04.00 \rsize= time=00:00:06.00 \n"},
       10,
       {{4, 10}}},
      {"a line split across chunks", {"  Dura", "tion: 00:00:", "08.00, start\n"}, 8, {}},
      {"text after a zero byte in a chunk", {std::string("Duration: 00:00:05.00\n\0ignored", 30)}, 5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Progress progress;
    ConverterOutput output(nullptr, [&](int64_t e, int64_t d) { progress.emplace_back(e, d); });
    for (const std::string& chunk : c.chunks) output.addChunk(chunk.data(), static_cast<int>(chunk.size()));
    EXPECT_EQ(output.duration(), c.duration);
    EXPECT_EQ(progress, c.progress);
    EXPECT_EQ(output.fillCount(), 0);
  }
}

// A line waits in the buffer until its end arrives.
TEST_F(Output, APartLineWaitsForItsEnd) {
  feed("  Dura");
  feed("tion: 00:00:");
  EXPECT_EQ(output.duration(), 0);
  EXPECT_GT(output.fillCount(), 0);
}

TEST_F(Output, AChunkThatDoesNotFitDropsTheUnsplitText) {
  // 15000 bytes without a line end wait in the buffer; a chunk of 5000 more
  // would leave no room for the terminating zero, so the waiting text goes.
  feed(std::string(9000, 'a'));
  feed(std::string(6000, 'b'));
  ASSERT_EQ(output.fillCount(), 15000);
  feed(std::string(4999, 'c'));  // 15000 + 4999 = 19999: still fits
  ASSERT_EQ(output.fillCount(), 19999);
  feed("Duration: 00:00:07.00\n");  // does not fit: the 19999 waiting bytes are dropped
  EXPECT_EQ(output.duration(), 7);
  EXPECT_EQ(output.fillCount(), 0);
}

TEST_F(Output, LastMessageSkipsProgressAndTheClosingSummary) {
  feed("Input #0, avi\nframe=  10 fps=0 time=00:00:01.00 \r");
  EXPECT_EQ(output.lastMessage(), "Input #0, avi");
  feed("frame= 11 time=00:00:01.10 \r[aac @ 0x1] Too many bits\nConversion failed!\n");
  EXPECT_EQ(output.lastMessage(), "[aac @ 0x1] Too many bits");
  feed("/in.avi: Invalid data found when processing input");  // no line end: counted at the end
  output.finish();
  EXPECT_EQ(output.lastMessage(), "/in.avi: Invalid data found when processing input");
}

// What went wrong first is the cause: an MP3's cover picture that MP4 cannot
// hold, after which the audio encoder's complaint comes last.
TEST_F(Output, FirstErrorIsTheFirstLineThatReadsAsOne) {
  feed(
      "Input #0, mp3, from 'song.mp3':\n  Stream #0:1: Video: mjpeg, (attached pic)\n"
      "Stream mapping:\n  Stream #0:1 -> #0:0 (mjpeg -> h264)\n");
  EXPECT_EQ(output.firstError(), "");
  feed(
      "[mp4 @ 0x55] Could not find tag for codec mjpeg in stream #1, codec not currently supported in container\n"
      "[aac @ 0x56] Qavg: nan\nConversion failed!\n");
  EXPECT_EQ(output.firstError(),
            "[mp4 @ 0x55] Could not find tag for codec mjpeg in stream #1, codec not currently supported in container");
  EXPECT_EQ(output.lastMessage(), "[aac @ 0x56] Qavg: nan");
}

TEST(ReadableReason, IsOneShortLineNeverCutInsideACharacter) {
  EXPECT_EQ(ReadableReason("  a\tb\x1b[0m  "), "a b [0m");
  EXPECT_EQ(ReadableReason(std::string(300, 'x')), std::string(200, 'x') + "...");
  // "é" is two bytes; a cut at 201 bytes would fall between them.
  std::string text = std::string(199, 'x') + "\xc3\xa9" + "tail";
  EXPECT_EQ(ReadableReason(text), std::string(199, 'x') + "...");
  EXPECT_EQ(ReadableReason(" \r\n "), "");
}

// What the user reads under "Details": the messages, each run of progress
// lines as its latest one, at most the last fifty lines.
TEST_F(Output, RecentLinesKeepTheMessagesAndTheLatestProgress) {
  feed("Input #0, avi\nframe=  1 time=00:00:01.00 \rframe=  2 time=00:00:02.00 \r");
  feed("[aac @ 0x1] Too many bits\nframe=  3 time=00:00:03.00 \r");
  EXPECT_EQ(output.recentLines(),
            (std::vector<std::string>{"Input #0, avi", "frame=  2 time=00:00:02.00", "[aac @ 0x1] Too many bits",
                                      "frame=  3 time=00:00:03.00"}));
  for (int i = 0; i < 60; ++i) feed("line " + std::to_string(i) + "\n");
  feed("\x1b[0mlast");
  output.finish();
  std::vector<std::string> lines = output.recentLines();
  ASSERT_EQ(lines.size(), ConverterOutput::kRecentLines);
  EXPECT_EQ(lines.front(), "line 11");
  EXPECT_EQ(lines.back(), "[0mlast");
}

}  // namespace
