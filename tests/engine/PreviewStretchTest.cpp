// Which stretch of a file a preview converts, and how the steps after the
// probe see it.
#include "engine/PreviewStretch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A file shorter than one and a half stretches is taken whole: with 10 s, 14.9 s is whole and 15 s
// is not. Otherwise the stretch is centred, starting at (duration − seconds) / 2, so 60 s gives
// 25.
TEST(PreviewStretch, TheMiddleOfLongFilesAndAllOfShortOnes) {
  struct Case {
    double duration, seconds;
    bool whole;
    double start, length;
  };
  const Case cases[] = {
      {0.5, 10, true, 0, 0.5}, {12, 10, true, 0, 12},       {14.9, 10, true, 0, 14.9},   {15, 10, false, 2.5, 10},
      {60, 10, false, 25, 10}, {7200, 10, false, 3595, 10}, {7200, 60, false, 3570, 60}, {100, 60, false, 20, 60},
      {89, 60, true, 0, 89},   {30, 20, false, 5, 20},
  };
  for (const Case& c : cases) {
    PreviewStretch s = StretchOf(c.duration, c.seconds);
    EXPECT_EQ(s.whole, c.whole) << c.duration << " s, " << c.seconds;
    EXPECT_DOUBLE_EQ(s.start, c.start) << c.duration << " s, " << c.seconds;
    EXPECT_DOUBLE_EQ(s.length, c.length) << c.duration << " s, " << c.seconds;
  }
  // The limit goes by the stretch's share of the whole length.
  EXPECT_EQ(StretchLimit(25000000, StretchOf(7200), 7200), 34722);
  // The limit scales by length over duration: 25000000 × 10 / 100 = 2500000.
  EXPECT_EQ(StretchLimit(25000000, StretchOf(100), 100), 2500000);
  // A whole 12 s file keeps the full limit.
  EXPECT_EQ(StretchLimit(25000000, StretchOf(12), 12), 25000000);
  EXPECT_EQ(StretchLimit(0, StretchOf(7200), 7200), 0);
}

TEST(PreviewStretch, TheSourceIsSeenAsTheStretchAndCutBeforeItsInput) {
  platform::MediaInfo source;
  source.duration = 60;
  platform::StreamInfo video;
  video.type = platform::StreamType::Video;
  video.duration = 60;
  platform::StreamInfo subtitles;
  subtitles.type = platform::StreamType::Subtitle;
  subtitles.duration = 27;  // ends two seconds into the stretch
  source.streams = {video, subtitles};
  // The stretch of a 60 s file runs from 25 s to 35 s, so each stream is clipped to that window.
  platform::MediaInfo cut = AsStretch(source, StretchOf(60));
  EXPECT_EQ(cut.duration, 10);
  EXPECT_EQ(cut.streams[0].duration, 10);
  EXPECT_EQ(cut.streams[1].duration, 2);
  EXPECT_EQ(AsStretch(source, StretchOf(60), 10).duration, 20);

  std::vector<std::string> argv = {"ffmpeg", "-y", "-i", "file:in.mov", "-f", "lavfi", "-i", "color", "file:out.mp4"};
  // The seek and length go before the first -i only, with three decimals; the later lavfi input
  // keeps its arguments.
  CutInput(argv, StretchOf(60));
  EXPECT_EQ(argv, (std::vector<std::string>{"ffmpeg", "-y", "-ss", "25.000", "-t", "10.000", "-i", "file:in.mov", "-f",
                                            "lavfi", "-i", "color", "file:out.mp4"}));
  EXPECT_EQ(PreviewNamingSource("/v/holiday.mov"), "/v/holiday (preview).mov");
  // The dot in the folder name is not read as an extension, so the suffix goes at the end.
  EXPECT_EQ(PreviewNamingSource("/v.d/holiday"), "/v.d/holiday (preview)");
}

}  // namespace
