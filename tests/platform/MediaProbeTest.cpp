// The media probe with Debian's ffprobe on clips made with ffmpeg's lavfi
// sources, the ways a probe fails, and the JSON reader on its own.
#include "platform/FfprobeMediaProbe.h"
#include "platform/ProbeServerMediaProbe.h"
#include "platform/Process.h"
#include "platform/fakes/FakeMediaProbe.h"
#include "tests/platform/SameMediaInfo.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <type_traits>

namespace platform {
void PrintTo(const Ratio& r, std::ostream* os) { *os << r.num << ":" << r.den; }
}  // namespace platform

namespace {

using platform::FfprobeMediaProbe;
using platform::MediaInfo;
using platform::Ratio;
using platform::StreamType;
using testing_support::MakeTempDir;
using testing_support::RunProgram;
using testing_support::WriteFile;

// The engine's tests script probes with it; it must stay a complete MediaProbe.
static_assert(!std::is_abstract_v<platform::FakeMediaProbe>);

void Ffmpeg(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"});
  testing_support::ProgramResult r = RunProgram(arguments);
  ASSERT_EQ(r.exitCode, 0) << r.output;
}

std::string Script(const std::string& folder, const std::string& name, const std::string& body) {
  std::string path = WriteFile(folder + name, "#!/bin/sh\n" + body + "\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

class MediaProbeTest : public ::testing::Test {
 protected:
  std::string dir = MakeTempDir("media");
  FfprobeMediaProbe probe{platform::FindProgram("ffprobe")};
#ifdef NORVALE_PROBE_PATH
  // Norvale's own helper must read every clip exactly as ffprobe does.
  platform::ProbeServerMediaProbe server{NORVALE_PROBE_PATH};
#endif
};

struct Clip {
  const char* name;
  std::vector<std::string> ffmpeg;  // between "-y" and the output name; {dir} is the clip folder
  std::function<void(const MediaInfo&)> check;
};

TEST_F(MediaProbeTest, ClipsAreDescribed) {
  const std::vector<Clip> clips = {
      {"plain.mp4",
       {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", "-f", "lavfi", "-i", "sine=duration=1", "-c:v",
        "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"},
       [](const MediaInfo& m) {
         EXPECT_EQ(m.container, "mov,mp4,m4a,3gp,3g2,mj2");
         ASSERT_TRUE(m.duration);
         EXPECT_NEAR(*m.duration, 1.0, 0.1);
         EXPECT_GT(m.bitRate.value_or(0), 0);
         ASSERT_EQ(m.streams.size(), 2u);
         const auto* v = m.firstVideo();
         ASSERT_NE(v, nullptr);
         EXPECT_EQ(v->index, 0);
         EXPECT_EQ(v->codec, "h264");
         EXPECT_EQ(v->profile, "High");
         EXPECT_EQ(v->level, 11);  // x264's own choice for so small a picture
         EXPECT_GT(v->bitRate.value_or(0), 0);
         EXPECT_EQ(v->width, 160);
         EXPECT_EQ(v->height, 120);
         EXPECT_EQ(v->sampleAspectRatio, (Ratio{1, 1}));
         EXPECT_EQ(v->rotation, 0);
         EXPECT_DOUBLE_EQ(v->frameRate, 25.0);
         EXPECT_EQ(v->fieldOrder, "progressive");
         EXPECT_EQ(v->pixelFormat, "yuv420p");
         EXPECT_TRUE(v->isDefault);
         EXPECT_NEAR(v->duration.value_or(0), 1.0, 0.1);
         const auto& a = m.streams[1];
         EXPECT_EQ(a.index, 1);
         EXPECT_EQ(a.type, StreamType::Audio);
         EXPECT_EQ(a.codec, "aac");
         EXPECT_EQ(a.profile, "LC");
         EXPECT_EQ(a.level, 0);
         EXPECT_EQ(a.channels, 1);
         EXPECT_EQ(a.channelLayout, "mono");
         EXPECT_EQ(a.sampleRate, 44100);
         EXPECT_EQ(a.language, "und");
         EXPECT_DOUBLE_EQ(a.frameRate, 0.0);  // ffprobe's "0/0"
         EXPECT_TRUE(m.hasAudio());
       }},
      // ffmpeg 5.1 writes its rotate option into a display matrix that turns
      // counterclockwise, so 270 there is what a phone writes for a portrait
      // clip: shown turned a quarter clockwise.
      {"rotated.mp4",
       {"-i", "{dir}plain.mp4", "-c", "copy", "-metadata:s:v:0", "rotate=270"},
       [](const MediaInfo& m) {
         ASSERT_NE(m.firstVideo(), nullptr);
         EXPECT_EQ(m.firstVideo()->rotation, 90);
         EXPECT_EQ(m.firstVideo()->width, 160);  // the stored size, not the shown one
       }},
      {"interlaced.ts",
       {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=0.4", "-vf", "setsar=4/3", "-c:v", "mpeg2video",
        "-flags", "+ilme+ildct", "-top", "1"},
       [](const MediaInfo& m) {
         EXPECT_EQ(m.container, "mpegts");
         ASSERT_NE(m.firstVideo(), nullptr);
         EXPECT_EQ(m.firstVideo()->codec, "mpeg2video");
         EXPECT_EQ(m.firstVideo()->fieldOrder, "tt");
         EXPECT_EQ(m.firstVideo()->sampleAspectRatio, (Ratio{4, 3}));
         EXPECT_DOUBLE_EQ(m.firstVideo()->frameRate, 25.0);
         EXPECT_FALSE(m.hasAudio());
       }},
      {"surround.mka",
       {"-f", "lavfi", "-i", "sine=duration=0.3:sample_rate=48000", "-af",
        "pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0", "-c:a", "ac3", "-metadata:s:a:0", "language=ger"},
       [](const MediaInfo& m) {
         EXPECT_EQ(m.container, "matroska,webm");
         EXPECT_EQ(m.firstVideo(), nullptr);
         ASSERT_EQ(m.streams.size(), 1u);
         EXPECT_EQ(m.streams[0].codec, "ac3");
         EXPECT_EQ(m.streams[0].channels, 6);
         EXPECT_EQ(m.streams[0].channelLayout, "5.1(side)");
         EXPECT_EQ(m.streams[0].sampleRate, 48000);
         EXPECT_EQ(m.streams[0].language, "ger");
         // Matroska gives it only as a tag, read as the stream's length.
         EXPECT_NEAR(m.streams[0].duration.value_or(0), 0.3, 0.1);
         ASSERT_TRUE(m.duration);
         EXPECT_NEAR(*m.duration, 0.3, 0.1);
       }},
      {"cover.mp3",
       {"-f",
        "lavfi",
        "-i",
        "sine=duration=0.3",
        "-f",
        "lavfi",
        "-i",
        "color=red:size=32x32:duration=0.04",
        "-map",
        "0",
        "-map",
        "1",
        "-c:a",
        "libmp3lame",
        "-c:v",
        "mjpeg",
        "-frames:v",
        "1",
        "-id3v2_version",
        "3",
        "-disposition:v:0",
        "attached_pic"},
       [](const MediaInfo& m) {
         EXPECT_EQ(m.container, "mp3");
         ASSERT_EQ(m.streams.size(), 2u);
         EXPECT_EQ(m.streams[1].type, StreamType::Video);
         EXPECT_EQ(m.streams[1].codec, "mjpeg");
         EXPECT_TRUE(m.streams[1].attachedPicture);
         EXPECT_FALSE(m.streams[0].attachedPicture);
         EXPECT_EQ(m.firstVideo(), nullptr);  // a cover is no picture to convert
         EXPECT_TRUE(m.hasAudio());
       }},
      {"hdr.mp4",
       {"-f", "lavfi", "-i", "testsrc=size=64x64:rate=25:duration=0.2", "-c:v", "libx265", "-preset", "ultrafast",
        "-x265-params", "log-level=error", "-pix_fmt", "yuv420p10le", "-color_trc", "smpte2084", "-color_primaries",
        "bt2020", "-colorspace", "bt2020nc"},
       [](const MediaInfo& m) {
         ASSERT_NE(m.firstVideo(), nullptr);
         EXPECT_EQ(m.firstVideo()->codec, "hevc");
         EXPECT_EQ(m.firstVideo()->profile, "Main 10");
         EXPECT_EQ(m.firstVideo()->level, 30);  // level 1, times 30
         EXPECT_EQ(m.firstVideo()->pixelFormat, "yuv420p10le");
         EXPECT_EQ(m.firstVideo()->colorTransfer, "smpte2084");
         EXPECT_EQ(m.firstVideo()->colorPrimaries, "bt2020");
         EXPECT_EQ(m.firstVideo()->colorSpace, "bt2020nc");
       }},
  };
  for (const Clip& clip : clips) {
    SCOPED_TRACE(clip.name);
    std::vector<std::string> arguments;
    for (std::string a : clip.ffmpeg) {
      if (a.rfind("{dir}", 0) == 0) a = dir + a.substr(5);
      arguments.push_back(a);
    }
    arguments.push_back(dir + clip.name);
    Ffmpeg(arguments);
    std::string error;
    std::optional<MediaInfo> info = probe.probe(dir + clip.name, &error);
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->size, static_cast<int64_t>(std::filesystem::file_size(dir + clip.name)));
    clip.check(*info);
#ifdef NORVALE_PROBE_PATH
    std::optional<MediaInfo> served = server.probe(dir + clip.name, &error);
    ASSERT_TRUE(served) << error;
    testing_support::ExpectSameMediaInfo(*info, *served);
#endif
  }
}

// A cut-off file still describes itself, with ffprobe's error lines in the
// same pipe ahead of the description.
TEST_F(MediaProbeTest, ErrorLinesBesideTheDescriptionAreLeftOut) {
  Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", "-c:v", "libx264", "-movflags", "+faststart",
          dir + "whole.mp4"});
  std::string whole = testing_support::ReadFile(dir + "whole.mp4");
  std::string cut = WriteFile(dir + "cut.mp4", whole.substr(0, whole.size() / 2));
  std::string error;
  std::optional<MediaInfo> info = probe.probe(cut, &error);
  ASSERT_TRUE(info) << error;
  ASSERT_NE(info->firstVideo(), nullptr);
  EXPECT_EQ(info->firstVideo()->codec, "h264");
#ifdef NORVALE_PROBE_PATH
  std::optional<MediaInfo> served = server.probe(cut, &error);
  ASSERT_TRUE(served) << error;
  testing_support::ExpectSameMediaInfo(*info, *served);
#endif
}

TEST_F(MediaProbeTest, FailuresCarryTheirReason) {
  const std::string hangs = Script(dir, "hangs", "exec sleep 60");
  const std::string crashes = Script(dir, "crashes", "kill -SEGV $$");
  struct Case {
    const char* what;
    std::string program;  // in place of ffprobe; empty: the real one
    std::string file;
    const char* reason;  // a part of the expected reason
    int timeoutMs = 30000;
  };
  const std::vector<Case> cases = {
      {"not media", "", WriteFile(dir + "notes.txt", "plain words, no pictures\n"), "Invalid data found"},
      {"empty", "", WriteFile(dir + "empty.mp4", ""), "moov atom not found"},
      {"missing", "", dir + "missing.mp4", "No such file or directory"},
      {"ffprobe missing", dir + "no-ffprobe", WriteFile(dir + "a.mp4", "x"), "could not start"},
      {"hangs", hangs, WriteFile(dir + "b.mp4", "x"), "no answer within 300 ms", 300},
      {"crashes", crashes, WriteFile(dir + "c.mp4", "x"), "SIGSEGV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FfprobeMediaProbe p(c.program.empty() ? platform::FindProgram("ffprobe") : c.program, c.timeoutMs);
    std::string error;
    EXPECT_FALSE(p.probe(c.file, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  EXPECT_EQ(platform::LiveChildCount(), 0);  // the hung one was ended, not left behind
}

TEST(ParseProbeJson, MalformedTextIsRefused) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "unreadable"},
      {"{\"format\": {\"format_name\": \"mp3\"", "unreadable"},
      {"[]", "not a JSON object"},
      {"{\n\n}", "no container"},  // what ffprobe prints for a file it cannot open
      {"{\"format\": 3}", "no container"},
  };
  for (const auto& [json, reason] : cases) {
    std::string error;
    EXPECT_FALSE(platform::ParseProbeJson(json, &error)) << json;
    EXPECT_NE(error.find(reason), std::string::npos) << json << " -> " << error;
  }
}

// What this ffmpeg never writes but files and other ffprobe versions do: the
// old rotate tag, a display matrix angle of any sign, rates and durations
// that are not known, and odd values in the place of numbers.
TEST(ParseProbeJson, FieldsNotSeenInTheClips) {
  const char* json = R"({
    "streams": [
      {"index": 0, "codec_type": "video", "tags": {"rotate": "90"}, "avg_frame_rate": "0/0",
       "r_frame_rate": "30000/1001", "sample_aspect_ratio": "0:1", "duration": "1.5"},
      {"index": 1, "codec_type": "video", "tags": {"rotate": "90"},
       "side_data_list": [{"side_data_type": "Display Matrix", "rotation": 90}], "duration": "N/A"},
      {"index": 2, "codec_type": "video", "side_data_list": [{"rotation": -180}], "avg_frame_rate": "0/0",
       "r_frame_rate": "0/0", "duration": "2.25", "level": -99, "bit_rate": "N/A"},
      {"index": 3, "codec_type": "video", "tags": {"rotate": "-90"}, "width": -5, "height": 1.5},
      {"index": 4, "codec_type": "attachment", "codec_name": "ttf", "channels": "many"},
      {"index": 5, "codec_type": "subtitle", "disposition": {"default": 0}},
      {"index": 6, "codec_type": "audio", "tags": {"DURATION": "01:02:03.500000000"}},
      {"index": 7, "codec_type": "audio", "tags": {"duration": "00:00:07.25"}, "duration": "1.5"},
      {"index": 8, "codec_type": "audio", "tags": {"DURATION": "00:61:00.000000000"}},
      {"index": 9, "codec_type": "audio", "tags": {"DURATION": "12.5"}}
    ],
    "format": {"format_name": "mov,mp4,m4a,3gp,3g2,mj2", "size": "N/A", "bit_rate": "128000"}
  })";
  std::string error;
  std::optional<MediaInfo> m = platform::ParseProbeJson(json, &error);
  ASSERT_TRUE(m) << error;
  ASSERT_EQ(m->streams.size(), 10u);
  EXPECT_EQ(m->duration, 3723.5);  // none for the container: the longest stream's
  EXPECT_FALSE(m->size);
  EXPECT_EQ(m->bitRate, 128000);

  EXPECT_EQ(m->streams[0].rotation, 90);
  EXPECT_NEAR(m->streams[0].frameRate, 29.97, 0.001);
  EXPECT_FALSE(m->streams[0].sampleAspectRatio);
  EXPECT_EQ(m->streams[1].rotation, 270);  // the matrix, counterclockwise, wins over the tag
  EXPECT_FALSE(m->streams[1].duration);
  EXPECT_EQ(m->streams[2].rotation, 180);
  EXPECT_DOUBLE_EQ(m->streams[2].frameRate, 0.0);
  EXPECT_EQ(m->streams[2].level, 0);  // ffprobe's "not known"
  EXPECT_FALSE(m->streams[2].bitRate);
  EXPECT_EQ(m->streams[3].rotation, 270);
  EXPECT_EQ(m->streams[3].width, 0);
  EXPECT_EQ(m->streams[3].height, 0);
  EXPECT_EQ(m->streams[4].type, StreamType::Attachment);
  EXPECT_EQ(m->streams[4].channels, 0);
  EXPECT_EQ(m->streams[5].type, StreamType::Subtitle);
  EXPECT_FALSE(m->streams[5].isDefault);
  // Matroska's DURATION tag stands in for a stream length, never over one;
  // a tag that is no "H:MM:SS.f" time says nothing.
  EXPECT_EQ(m->streams[6].duration, 3723.5);
  EXPECT_EQ(m->streams[7].duration, 1.5);
  EXPECT_FALSE(m->streams[8].duration);
  EXPECT_FALSE(m->streams[9].duration);
}

}  // namespace
