// The decisions about one source on one device, from probe records alone.
#include "engine/ConversionPlan.h"

#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using platform::MediaInfo;
using platform::StreamInfo;
using platform::StreamType;

// Builds a probed h264 video stream whose field order defaults to progressive; passing "tt"
// instead makes the stream interlaced, which the plan answers with bwdif.
StreamInfo Video(int width, int height, double fps = 25, const std::string& fieldOrder = "progressive") {
  StreamInfo s;
  s.type = StreamType::Video;
  s.codec = "h264";
  s.width = width;
  s.height = height;
  s.frameRate = fps;
  s.fieldOrder = fieldOrder;
  return s;
}

// Builds a stereo aac stream; isDefault marks the track the plan should map even when an earlier
// audio track comes first.
StreamInfo Audio(int rate, bool isDefault = false) {
  StreamInfo s;
  s.type = StreamType::Audio;
  s.codec = "aac";
  s.sampleRate = rate;
  s.channels = 2;
  s.isDefault = isDefault;
  return s;
}

// Wraps streams in a fixed container name and a two-second duration, so that only the streams
// differ between cases.
MediaInfo Source(std::vector<StreamInfo> streams) {
  MediaInfo m;
  m.container = "mov,mp4,m4a,3gp,3g2,mj2";
  m.duration = 2.0;
  m.streams = std::move(streams);
  return m;
}

using engine_test::Traits;

// The fit at the end of the chain, e.g. "scale=s=640x360".
std::string Box(const ConversionPlan& plan) {
  // The last "scale=s=" is the fit, since the square-pixel step is written "scale=w=". For
  // "scale=s=640x360:force_original_aspect_ratio=..." this returns "scale=s=640x360". If no ':'
  // follows, find gives npos and substr takes the rest of the chain.
  size_t at = plan.videoFilters.rfind("scale=s=");
  if (at == std::string::npos) return "none";
  return plan.videoFilters.substr(at, plan.videoFilters.find(':', at) - at);
}

bool Has(const std::string& chain, const std::string& piece) { return chain.find(piece) != std::string::npos; }

TEST(ConversionPlan, PictureDecisions) {
  // A 1920x1080 frame turned by 90 degrees plays as 1080x1920, so a portrait box fits it without
  // stretching.
  StreamInfo rotated = Video(1920, 1080, 30);
  rotated.rotation = 90;
  // With a 64:45 sample aspect ratio, the 720 stored pixels show as 720*64/45 = 1024, which gives
  // the expected fit of 1024x576.
  StreamInfo dvd = Video(720, 576, 25, "tt");
  dvd.sampleAspectRatio = platform::Ratio{64, 45};  // 16:9 PAL
  struct Case {
    const char* what;
    StreamInfo video;
    std::string traits;
    std::string box;
    bool deinterlace;
    std::string fps;  // "" when not capped
  };
  // Each row gives the probed picture, the device words, the expected fit and whether bwdif and an
  // fps cap appear. For example, 641x359 fits as 640x358 because each side is rounded down to
  // even.
  const Case cases[] = {
      {"a large picture fits the box", Video(3840, 2160), "box=1920x1080", "scale=s=1920x1080", false, ""},
      {"a small picture is never blown up", Video(640, 360), "box=1920x1080", "scale=s=640x360", false, ""},
      {"a tiny one neither", Video(16, 16), "box=1080x1920 portrait", "scale=s=16x16", false, ""},
      {"odd sizes round down to even", Video(641, 359), "box=1920x1080", "scale=s=640x358", false, ""},
      {"portrait on a phone turns the box", Video(1080, 1920), "box=1920x1080 portrait", "scale=s=1080x1920", false,
       ""},
      {"a rotated phone clip is portrait too", rotated, "box=1920x1080 portrait fps=60", "scale=s=1080x1920", false,
       ""},
      {"portrait on a TV keeps the landscape frame", Video(1080, 1920), "box=1920x1080 aspect=16:9",
       "scale=s=1920x1080", false, ""},
      {"an anamorphic interlaced DVD is deinterlaced and kept at its size", dvd, "box=1920x1080", "scale=s=1024x576",
       true, ""},
      {"above the cap the frame rate is capped", Video(1280, 720, 60), "box=1920x1080 fps=30", "scale=s=1280x720",
       false, "fps=30"},
      {"below the cap nothing is made up", Video(1280, 720, 25), "box=1920x1080 fps=30", "scale=s=1280x720", false, ""},
      {"no resolution list: no fit", Video(1280, 720), "", "none", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MediaInfo source = Source({c.video, Audio(48000)});
    // The device is described in the same words that TraitsText parses, such as "box=", "portrait"
    // and "fps=".
    ConversionPlan plan = MakeConversionPlan(&source, Traits(c.traits));
    EXPECT_EQ(Box(plan), c.box) << plan.videoFilters;
    EXPECT_EQ(Has(plan.videoFilters, "bwdif="), c.deinterlace) << plan.videoFilters;
    // An fps filter must appear exactly when a cap is expected, so a 25 fps source under a 30 cap
    // gets no frame rate made up.
    EXPECT_EQ(Has(plan.videoFilters, "fps="), !c.fps.empty()) << plan.videoFilters;
    if (!c.fps.empty()) {
      EXPECT_TRUE(Has(plan.videoFilters, c.fps)) << plan.videoFilters;
    }
    // Square pixels always come first after deinterlacing and the cap.
    EXPECT_TRUE(Has(plan.videoFilters, "scale=w=trunc(iw*sar/2)*2:h=ih,setsar=1")) << plan.videoFilters;
  }
}

// On a TV the picture is fitted inside a frame of the TV's shape and then padded to that frame.
// For example, 1280x720 under 4:3 keeps its width and pads to a height of 1280*3/4 = 960. A 4K
// source under 4:3 in a 1920x1080 box becomes 1080*4/3 = 1440 wide. A 180x320 portrait clip keeps
// 320 rows, and 320*16/9 = 568.9 rounds down to an even 568.
TEST(ConversionPlan, TVsPadToTheirShapeOnceToAnExactFrame) {
  struct Case {
    StreamInfo video;
    const char* traits;
    const char* fit;
    const char* pad;
  };
  const Case cases[] = {
      {Video(1280, 720), "box=1920x1080 aspect=4:3", "scale=s=1280x960:", "pad=1280:960:-1:-1"},
      {Video(3840, 2160), "box=1920x1080 aspect=4:3", "scale=s=1440x1080:", "pad=1440:1080:-1:-1"},
      {Video(1080, 1920), "box=1920x1080 aspect=16:9", "scale=s=1920x1080:", "pad=1920:1080:-1:-1"},
      {Video(720, 576), "box=3840x2160 aspect=16:9", "scale=s=1024x576:", "pad=1024:576:-1:-1"},
      // A portrait clip keeps its own height in the landscape frame.
      {Video(180, 320), "box=3840x2160 aspect=16:9", "scale=s=568x320:", "pad=568:320:-1:-1"},
  };
  for (const Case& c : cases) {
    MediaInfo source = Source({c.video, Audio(48000)});
    ConversionPlan plan = MakeConversionPlan(&source, Traits(c.traits));
    // The whole chain is compared: square pixels, then a fit that only shrinks and keeps both
    // sides even, then a pad whose -1 offsets centre the picture.
    EXPECT_EQ(plan.videoFilters, std::string("scale=w=trunc(iw*sar/2)*2:h=ih,setsar=1,") + c.fit +
                                     "force_original_aspect_ratio=decrease:force_divisible_by=2,setsar=1," + c.pad)
        << c.traits;
  }
}

TEST(ConversionPlan, StreamsAndSound) {
  // An attached cover picture is tagged so the plan skips it; the "0:V" specifier excludes
  // attached pictures, so a song with a cover maps only its sound.
  StreamInfo cover = Video(500, 500);
  cover.codec = "mjpeg";
  cover.attachedPicture = true;
  struct Case {
    const char* what;
    std::vector<StreamInfo> streams;
    std::vector<std::string> maps;
    std::vector<std::string> audioOptions;
  };
  // The maps show which input streams are taken. audioOptions holds only a resampling when the
  // source rate is not one the device plays.
  const Case cases[] = {
      {"picture and sound", {Video(640, 360), Audio(48000)}, {"-map", "0:V:0", "-map", "0:a:0"}, {}},
      {"the default sound track, not the first",
       {Video(640, 360), Audio(48000), Audio(48000, true)},
       {"-map", "0:V:0", "-map", "0:a:1"},
       {}},
      {"a cover picture is no video", {Audio(44100), cover}, {"-map", "0:a:0"}, {}},
      {"no sound", {Video(640, 360)}, {"-map", "0:V:0"}, {}},
      {"96 kHz comes down to 48 kHz", {Audio(96000)}, {"-map", "0:a:0"}, {"-ar", "48000"}},
      {"11025 Hz goes up to a rate the device plays", {Audio(11025)}, {"-map", "0:a:0"}, {"-ar", "44100"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MediaInfo source = Source(c.streams);
    ConversionPlan plan = MakeConversionPlan(&source, Traits("box=1920x1080"));
    EXPECT_EQ(plan.maps, c.maps);
    EXPECT_EQ(plan.audioOptions, c.audioOptions);
  }

  // Without a probe: what is safe for any source.
  ConversionPlan blind = MakeConversionPlan(nullptr, Traits("box=1280x720 fps=30"));
  // Without a probe every map ends in '?', so a source lacking video or sound does not fail. No
  // fps cap is added because the source rate is unknown.
  EXPECT_EQ(blind.maps, (std::vector<std::string>{"-map", "0:V:0?", "-map", "0:a:0?"}));
  EXPECT_EQ(Box(blind), "scale=s=1280x720");
  EXPECT_FALSE(Has(blind.videoFilters, "fps="));
}

// A French subtitle stream of the given codec, text or picture.
StreamInfo Subtitle(const std::string& codec) {
  StreamInfo s;
  s.type = StreamType::Subtitle;
  s.codec = codec;
  s.language = "fra";
  return s;
}

// True when run appears in args as one contiguous stretch, so option/value pairs are checked
// together.
bool Contains(const std::vector<std::string>& args, const std::vector<std::string>& run) {
  return std::search(args.begin(), args.end(), run.begin(), run.end()) != args.end();
}

TEST(ConversionPlan, WhatTheDeviceShowsAndHears) {
  // smpte2084 (PQ) and arib-std-b67 (HLG) are the two HDR transfers, and each must be tone-mapped
  // for an SDR device.
  StreamInfo hdr = Video(3840, 2160, 25);
  hdr.codec = "hevc";
  hdr.colorTransfer = "smpte2084";
  StreamInfo hlg = hdr;
  hlg.colorTransfer = "arib-std-b67";
  StreamInfo surround = Audio(48000);
  surround.channels = 6;
  surround.codec = "dts";
  StreamInfo ac3 = surround;
  ac3.codec = "ac3";

  // HDR is mapped down to BT.709 (and tagged so) unless the device shows it.
  for (const StreamInfo& v : {hdr, hlg}) {
    MediaInfo source = Source({v, Audio(48000)});
    ConversionPlan sdr = MakeConversionPlan(&source, Traits("box=1920x1080"));
    EXPECT_TRUE(Has(sdr.videoFilters, "tonemap=tonemap=hable")) << sdr.videoFilters;
    // Tone-mapped output is also tagged with the BT.709 transfer, so players read it as SDR.
    EXPECT_TRUE(Contains(sdr.maps, {"-color_trc", "bt709"}));
    ConversionPlan kept = MakeConversionPlan(&source, Traits("box=3840x2160 hdr"));
    EXPECT_FALSE(Has(kept.videoFilters, "tonemap")) << kept.videoFilters;
  }

  // A TV keeps a 5.1 track beside the stereo one: AC-3, or as it is.
  MediaInfo dts = Source({Video(1920, 1080), surround});
  ConversionPlan tv = MakeConversionPlan(&dts, Traits("box=1920x1080 surround"));
  // The first audio track is mapped twice. Output track 0 is the stereo one, and output track 1
  // keeps the 5.1 sound, encoded as six-channel AC-3 at 448k.
  EXPECT_EQ(tv.maps, (std::vector<std::string>{"-map", "0:V:0", "-map", "0:a:0", "-map", "0:a:0"}));
  EXPECT_TRUE(Contains(tv.audioOptions, {"-c:a:1", "ac3", "-b:a:1", "448k", "-ac:a:1", "6"}));
  MediaInfo dolby = Source({Video(1920, 1080), ac3});
  // A source that is already AC-3 is copied into the surround track rather than encoded again.
  EXPECT_TRUE(Contains(MakeConversionPlan(&dolby, Traits("surround")).audioOptions, {"-c:a:1", "copy"}));
  // Four entries are two "-map" pairs, so only video and one audio track are mapped.
  EXPECT_EQ(MakeConversionPlan(&dts, Traits("box=1920x1080")).maps.size(), 4u) << "a phone gets stereo only";
  MediaInfo stereo = Source({Video(1920, 1080), Audio(48000)});
  EXPECT_EQ(MakeConversionPlan(&stereo, Traits("surround")).maps.size(), 4u) << "no surround to keep";

  // Text subtitles become tracks of the format's own kind; pictures cannot.
  MediaInfo subtitled = Source({Video(640, 360), Audio(48000), Subtitle("subrip"), Subtitle("hdmv_pgs_subtitle")});
  ConversionPlan mp4 = MakeConversionPlan(&subtitled, Traits("subtitles=mov_text"));
  // Only the text (subrip) track is converted, to the device's subtitle codec. The picture-based
  // PGS track is dropped, and subtitlesLeftOut reports the loss.
  EXPECT_TRUE(Contains(mp4.maps, {"-map", "0:s:0", "-c:s", "mov_text"}));
  EXPECT_FALSE(Contains(mp4.maps, {"-map", "0:s:1"}));
  EXPECT_TRUE(mp4.subtitlesLeftOut);
  MediaInfo textOnly = Source({Video(640, 360), Subtitle("ass")});
  EXPECT_FALSE(MakeConversionPlan(&textOnly, Traits("subtitles=webvtt")).subtitlesLeftOut);
  // With no "subtitles=" word the device takes none, so even a text track counts as left out.
  EXPECT_TRUE(MakeConversionPlan(&textOnly, Traits("")).subtitlesLeftOut) << "a device that takes none";

  // Sound alone for a player that needs a picture: a black one, as long as
  // the sound.
  MediaInfo song = Source({Audio(44100)});
  ConversionPlan dvd = MakeConversionPlan(&song, Traits("box=720x576 needs-video"));
  // A black lavfi picture of the box size becomes input 1. "-shortest" ends the output when the
  // sound ends.
  EXPECT_TRUE(Contains(dvd.maps, {"-f", "lavfi", "-i", "color=c=black:s=720x576:r=25", "-map", "1:v", "-shortest"}));
  EXPECT_FALSE(Contains(MakeConversionPlan(&song, Traits("box=720x576")).maps, {"-f", "lavfi"}));
}

// A disc is PAL or NTSC by the source's own rate, so a 25 fps film is never
// turned into 29.97; the chosen size decides only for other rates.
TEST(ConversionPlan, DiscStandardFollowsTheSource) {
  // A rate of 0 builds a sound-only source, which leaves the chosen size to decide: 720x480 gives
  // NTSC. A 12 fps source belongs to neither standard, so the chosen 720x576 gives PAL.
  struct Case {
    double fps;  // 0: no picture
    std::string chosen;
    std::string target;
    std::string size;
  };
  const Case cases[] = {
      {25, "box=720x480", "pal-dvd", "scale=s=720x576"},     {50, "box=720x480", "pal-dvd", "scale=s=720x576"},
      {29.97, "box=720x576", "ntsc-dvd", "scale=s=720x480"}, {23.976, "box=720x576", "ntsc-dvd", "scale=s=720x480"},
      {12, "box=720x576", "pal-dvd", "scale=s=720x576"},     {0, "box=720x480", "ntsc-dvd", "scale=s=720x480"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fps << " fps, " << c.chosen);
    MediaInfo source = c.fps > 0 ? Source({Video(1920, 1080, c.fps), Audio(48000)}) : Source({Audio(48000)});
    ConversionPlan plan = MakeConversionPlan(&source, Traits(c.chosen + " aspect=16:9 dvd needs-video"));
    // An output option: after every input, the black picture's included.
    ASSERT_GE(plan.maps.size(), 2u);
    // "-target" must be the last two arguments, because it is an output option and comes after
    // every input, including the black picture.
    EXPECT_EQ(std::vector<std::string>(plan.maps.end() - 2, plan.maps.end()),
              (std::vector<std::string>{"-target", c.target}));
    EXPECT_TRUE(Has(plan.videoFilters, c.size + ",setsar=1")) << plan.videoFilters;
    EXPECT_TRUE(Has(plan.videoFilters, "pad=aspect=16/9")) << plan.videoFilters;
    // PAL discs run at 25 fps and NTSC discs at 30000/1001, so the filter pins the rate that the
    // standard needs.
    EXPECT_TRUE(Has(plan.videoFilters, c.target == "pal-dvd" ? "fps=25" : "fps=30000/1001")) << plan.videoFilters;
  }
}

TEST(ConversionPlan, TraitsText) {
  // The unknown "future-word" must not make parsing fail. The audio rates come back sorted, so
  // 48000,44100 reads as {44100, 48000}.
  DeviceTraits t = Traits(
      "fps=60 portrait audio-rates=48000,44100 box=1280x720 aspect=16:9 hdr surround subtitles=mov_text needs-video "
      "future-word");
  EXPECT_TRUE(t.hdr && t.surround && t.needsVideo);
  EXPECT_EQ(t.subtitles, "mov_text");
  EXPECT_EQ(t.maxFrameRate, 60);
  EXPECT_TRUE(t.portrait);
  EXPECT_EQ(t.audioRates, (std::vector<int>{44100, 48000}));
  EXPECT_EQ(t.boxWidth, 1280);
  EXPECT_EQ(t.aspect, "16:9");
  // Each malformed word is rejected on its own, and each rejection fills error with a non-empty
  // message.
  for (const char* bad : {"fps=x", "box=12", "aspect=wide", "audio-rates=", "audio-rates=0", "subtitles="}) {
    std::string error;
    EXPECT_FALSE(ParseDeviceTraits(bad, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

}  // namespace
