// Fitting a job under a size: the sizes users type, the plan from a probe
// record, and the arguments of each pass.
#include "engine/SizeLimit.h"

#include "core/CommandLine.h"

#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using platform::MediaInfo;
using platform::StreamInfo;
using platform::StreamType;

// The phone format as profiles.txt has it, paths filled in as a worker
// would for an output "out.mp4".
const char kPhone[] =
    "-hide_banner -nostdin -y -i file:in.mov -map 0:V:0 -map 0:a:0 -dn -vf @VIDEOFILTERS@ -c:v libx264 -preset "
    "medium -crf 22 -maxrate 10000k -bufsize 20000k -profile:v high -level:v 4.2 -pix_fmt yuv420p -c:a aac -b:a 160k "
    "-ac 2 -movflags +faststart -f mp4 file:out.mp4";
const char kHevcTv[] =
    "-y -i file:in.mov -c:v libx265 -preset fast -crf 24 -maxrate 25000k -bufsize 50000k -x265-params "
    "level-idc=5.1:log-level=warning -c:a aac -b:a 160k -ac 2 -f mp4 file:out.mp4";
const char kWebm[] =
    "-y -i file:in.mov -c:v libvpx-vp9 -crf 31 -b:v 8000k -row-mt 1 -c:a libopus -b:a 128k -ac 2 -f webm file:out.webm";

std::vector<std::string> Args(const std::string& text) { return SplitArguments(text).value(); }
TemplateOptions Format(const std::string& text) { return ReadTemplateOptions(Args(text)); }

// Builds a probe record with an h264 video stream of the given size and frame rate and, only when
// sound is true, a second stereo 48000 Hz aac stream after it.
MediaInfo Source(int width, int height, double fps, bool sound) {
  MediaInfo m;
  StreamInfo v;
  v.type = StreamType::Video;
  v.codec = "h264";
  v.width = width;
  v.height = height;
  v.frameRate = fps;
  m.streams.push_back(v);
  if (sound) {
    StreamInfo a;
    a.type = StreamType::Audio;
    a.codec = "aac";
    a.channels = 2;
    a.sampleRate = 48000;
    m.streams.push_back(a);
  }
  return m;
}

using engine_test::Traits;

// Returns the argument after the first occurrence of option, or "(none)" when option is absent or
// is the last argument, so one EXPECT_EQ can check either a value or an absence.
std::string After(const std::vector<std::string>& argv, const std::string& option) {
  auto it = std::find(argv.begin(), argv.end(), option);
  return it == argv.end() || it + 1 == argv.end() ? "(none)" : *(it + 1);
}

// Units are read case-insensitively, with or without a space: k, M and G count in powers of 1000,
// MiB and GiB in powers of 1024 (25 x 1048576 = 26214400). Empty text, a bare unit, zero, 0.1, a
// negative size, an unknown unit, exponent notation, trailing digits and a lone pair of dots all
// give nullopt.
TEST(SizeLimit, SizesAsUsersTypeThem) {
  const std::vector<std::pair<std::string, int64_t>> good = {
      {"25M", 25000000}, {"25 MB", 25000000}, {"1.5G", 1500000000},    {"800k", 800000},
      {"8mb", 8000000},  {"25MiB", 26214400}, {"2 GiB", 2147483648LL}, {" 100 ", 100},
  };
  for (const auto& [text, bytes] : good) EXPECT_EQ(ParseByteSize(text), bytes) << text;
  for (const char* bad : {"", "M", "0", "0.1", "-5M", "25 XB", "1e9", "25M5", "..M"})
    EXPECT_EQ(ParseByteSize(bad), std::nullopt) << bad;
  // Text goes the other way with decimal units and at most two decimals, dropping trailing zeros:
  // 27345678 becomes "27.35 MB" and 1500000000 becomes "1.5 GB".
  EXPECT_EQ(ByteSizeText(25000000), "25 MB");
  EXPECT_EQ(ByteSizeText(1500000000), "1.5 GB");
  EXPECT_EQ(ByteSizeText(27345678), "27.35 MB");
  EXPECT_EQ(ByteSizeText(800000), "800 kB");
}

TEST(SizeLimit, ThePlanGivesTheSoundItsShareThenSizesThePicture) {
  // One planning scenario: what is the test's label, seconds is the duration given to PlanForSize,
  // traits is the device text, and the fields after kind give the expected plan.
  struct Case {
    const char* what;
    double seconds;
    int64_t limit;
    const char* format;
    MediaInfo source;
    const char* traits;
    SizePlan::Kind kind;
    int64_t audio;  // bit/s
    bool mono;
    int lines;  // the planned picture's short side
    double fps;
    const char* refusal;
  };
  // A 1080p 30 fps source with sound, shared by most cases.
  const MediaInfo hd = Source(1920, 1080, 30, true);
  const Case cases[] = {
      {"a short clip under a large limit keeps the format's own command", 10, 100000000, kPhone, hd,
       "fps=60 box=1920x1080", SizePlan::Kind::AsIs, 0, false, 1080, 30, ""},
      {"two minutes of HD into 25 MB: full sound, 720 lines", 120, 25000000, kPhone, hd, "fps=60 box=1920x1080",
       SizePlan::Kind::Sized, 128000, false, 720, 30, ""},
      {"HEVC needs fewer bits: 1080 lines stay", 90, 25000000, kHevcTv, hd, "fps=60 box=1920x1080",
       SizePlan::Kind::Sized, 128000, false, 1080, 30, ""},
      {"ten minutes into 25 MB: less sound, a smaller picture", 600, 25000000, kPhone, hd, "fps=60 box=1920x1080",
       SizePlan::Kind::Sized, 64000, false, 360, 30, ""},
      {"60 frames a second are capped at 30 before the picture shrinks", 60, 25000000, kPhone,
       Source(1920, 1080, 60, true), "fps=60 box=1920x1080", SizePlan::Kind::Sized, 128000, false, 1080, 30, ""},
      {"a portrait phone clip steps by its short side", 120, 25000000, kPhone, Source(1080, 1920, 30, true),
       "fps=60 portrait box=1920x1080", SizePlan::Kind::Sized, 128000, false, 720, 30, ""},
      {"a silent source gives the picture everything", 120, 12000000, kWebm, Source(1280, 720, 30, false),
       "fps=60 box=1280x720", SizePlan::Kind::Sized, 0, false, 720, 30, ""},
      {"twelve minutes will not go into 8 MB", 720, 8000000, kPhone, hd, "fps=60 box=1920x1080",
       SizePlan::Kind::Refused, 0, false, 0, 0,
       "Can't fit 12 min into 8 MB: the picture would get under 93 kbit/s. Try a larger limit."},
      {"nor two hours into 100 MB", 7200, 100000000, kPhone, hd, "fps=60 box=1920x1080", SizePlan::Kind::Refused, 0,
       false, 0, 0, "Can't fit 2 h 0 min into 100 MB: the picture would get under 93 kbit/s. Try a larger limit."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeviceTraits traits = Traits(std::string(c.traits) + " surround max-size=" + std::to_string(c.limit));
    SizePlan plan = PlanForSize(c.seconds, &c.source, Format(c.format), traits);
    // ASSERT rather than EXPECT: a wrong kind prints the refusal and skips the rest of the checks
    // for this case.
    ASSERT_EQ(plan.kind, c.kind) << plan.refusal;
    EXPECT_EQ(plan.refusal, c.refusal);
    EXPECT_FALSE(plan.traits.surround);
    // AsIs and Refused plans carry no rates or picture size to check.
    if (c.kind != SizePlan::Kind::Sized) continue;
    EXPECT_EQ(plan.audioBitRate, c.audio);
    EXPECT_EQ(plan.monoAudio, c.mono);
    // Comparing the short side lets the portrait source (planned at 720 lines, so 720 wide) use
    // the same expectation as a landscape one.
    EXPECT_EQ(std::min(plan.pictureWidth, plan.pictureHeight), c.lines)
        << plan.pictureWidth << "x" << plan.pictureHeight;
    EXPECT_EQ(plan.frameRate, c.fps);
    // What the streams get, with the container's bytes, stays under the
    // limit, and wastes no more than the margins.
    const double total = (plan.videoBitRate + plan.audioBitRate) * c.seconds / 8;
    EXPECT_LT(total, c.limit * 0.97);
    EXPECT_GT(total, c.limit * 0.85);
  }
}

// An empty string means a size limit can apply. A format with -vn and DVD traits each get a reason
// instead.
TEST(SizeLimit, FormatsWithoutAPictureToSizeSayWhy) {
  EXPECT_EQ(SizeLimitNotApplicable(Format("-y -i file:a -vn -c:a libmp3lame -b:a 192k -f mp3 file:b"), {}),
            "This format holds sound only: its bit rate decides its size");
  EXPECT_EQ(SizeLimitNotApplicable(Format("-y -i file:a -aspect 16:9 -b:v 4000k file:b"), Traits("dvd")),
            "A DVD's picture and bit rate are fixed by the disc");
  EXPECT_EQ(SizeLimitNotApplicable(Format(kPhone), {}), "");
}

TEST(SizeLimit, EachPassGetsItsArguments) {
  // A plan built by hand: 1234000 bit/s of video and 48000 bit/s of mono sound, in two passes.
  SizePlan plan;
  plan.kind = SizePlan::Kind::Sized;
  plan.videoBitRate = 1234000;
  plan.audioBitRate = 48000;
  plan.monoAudio = true;
  plan.twoPass = true;

  // Pass 1 with "/tmp/p/pass" as the pass-log prefix.
  std::vector<std::string> first = SizedArguments(Args(kPhone), "file:out.mp4", plan, 1, "/tmp/p/pass");
  // -crf is removed and the bit rate is written in kbit/s (1234000 becomes 1234k). The format's
  // -maxrate stays.
  EXPECT_EQ(After(first, "-crf"), "(none)");
  EXPECT_EQ(After(first, "-b:v"), "1234k");
  EXPECT_EQ(After(first, "-maxrate"), "10000k");  // the device's ceiling stays
  EXPECT_EQ(After(first, "-pass"), "1");
  EXPECT_EQ(After(first, "-passlogfile"), "/tmp/p/pass");
  // Both passes force a constant frame rate, so the statistics from pass 1 describe the same
  // frames that pass 2 encodes.
  EXPECT_EQ(After(first, "-fps_mode:v"), "cfr");
  // Pass 1 drops the sound and ends with the null muxer writing to /dev/null in place of the real
  // output.
  EXPECT_NE(std::find(first.begin(), first.end(), "-an"), first.end());
  EXPECT_EQ(std::vector<std::string>(first.end() - 3, first.end()),
            (std::vector<std::string>{"-f", "null", "/dev/null"}));

  std::vector<std::string> second = SizedArguments(Args(kPhone), "file:out.mp4", plan, 2, "/tmp/p/pass");
  EXPECT_EQ(After(second, "-pass"), "2");
  EXPECT_EQ(After(second, "-fps_mode:v"), "cfr");  // the same frames as the first
  // In pass 2 the sound rate 48000 becomes 48k, monoAudio gives -ac 1, and the real output is kept
  // as the last three arguments.
  EXPECT_EQ(After(second, "-b:a"), "48k");
  EXPECT_EQ(After(second, "-ac"), "1");
  EXPECT_EQ(std::find(second.begin(), second.end(), "-an"), second.end());
  EXPECT_EQ(std::vector<std::string>(second.end() - 3, second.end()),
            (std::vector<std::string>{"-f", "mp4", "file:out.mp4"}));

  // For libx265 the pass options go into -x265-params, appended with ':' to what the format
  // already had, and the stats file is the prefix plus "-x265.log". No -pass option is added.
  std::vector<std::string> hevc = SizedArguments(Args(kHevcTv), "file:out.mp4", plan, 2, "/tmp/p/pass");
  EXPECT_EQ(After(hevc, "-x265-params"), "level-idc=5.1:log-level=warning:pass=2:stats=/tmp/p/pass-x265.log");
  EXPECT_EQ(After(hevc, "-pass"), "(none)");

  // Pass 0 with an empty prefix gives a single pass: -crf is still replaced by the planned -b:v,
  // and no -pass appears.
  std::vector<std::string> vp9 = SizedArguments(Args(kWebm), "file:out.webm", plan, 0, "");
  EXPECT_EQ(After(vp9, "-crf"), "(none)");
  EXPECT_EQ(After(vp9, "-b:v"), "1234k");
  EXPECT_EQ(After(vp9, "-pass"), "(none)");
}

TEST(SizeLimit, AnOutputOverTheLimitIsTriedOnceMoreWithLess) {
  DeviceTraits traits = Traits("fps=60 box=1920x1080 max-size=25000000");
  MediaInfo hd = Source(1920, 1080, 30, true);
  // A 120 s HD clip planned for 25 MB.
  SizePlan plan = PlanForSize(120, &hd, Format(kPhone), traits);
  ASSERT_EQ(plan.kind, SizePlan::Kind::Sized);
  // The output came out at 26 MB, 4% over the limit. The retried plan cuts video by 5% to 15% and
  // keeps the sound rate.
  auto smaller = ShrunkPlan(plan, false, 26000000, 120, Format(kPhone), hd.firstVideo());
  ASSERT_TRUE(smaller);
  EXPECT_LT(smaller->videoBitRate, plan.videoBitRate * 0.95);
  EXPECT_GT(smaller->videoBitRate, plan.videoBitRate * 0.85);
  EXPECT_EQ(smaller->audioBitRate, plan.audioBitRate);
  // Far over: the picture would starve.
  EXPECT_FALSE(ShrunkPlan(plan, false, 250000000, 120, Format(kPhone), hd.firstVideo()));
  // The message uses the same byte-size text as ByteSizeText.
  EXPECT_EQ(OverLimitReason(27345678, 25000000), "The converted file is 27.35 MB, over the 25 MB limit");
}

}  // namespace
