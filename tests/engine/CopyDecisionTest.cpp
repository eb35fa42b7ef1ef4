// Copy or encode: the decision from probe records and templates alone, then
// one phone clip through the real queue, probe and ffmpeg.
#include "core/CommandLine.h"
#include "engine/CopyDecision.h"
#include "engine/JobStatus.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using platform::MediaInfo;
using platform::StreamInfo;
using platform::StreamType;

// The shipped formats the rows are checked against, as profiles.txt has them.
const char kPhoneH264[] =
    "-hide_banner -nostdin -y -i file:@INPUT@ @MAPS@ -sn -dn -vf \"@VIDEOFILTERS@\" -c:v libx264 -preset medium -crf "
    "22 -maxrate 10000k -bufsize 20000k -profile:v high -level:v 4.2 -pix_fmt yuv420p -c:a aac -b:a 160k -ac 2 "
    "@AUDIOOPTIONS@ -movflags +faststart -f mp4 file:@OUTPUT@";
// The HEVC row: a copy must keep the hvc1 tag, and level-idc=5.1 is the cap the probed level is
// checked against, 153 in the cases below.
const char kPhoneHevc[] =
    "-hide_banner -nostdin -y -i file:@INPUT@ @MAPS@ -sn -dn -vf \"@VIDEOFILTERS@\" -c:v libx265 -preset fast -crf 24 "
    "-maxrate 20000k -bufsize 40000k -profile:v main -pix_fmt yuv420p -tag:v hvc1 -x265-params "
    "level-idc=5.1:log-level=warning -c:a aac -b:a 160k -ac 2 @AUDIOOPTIONS@ -movflags +faststart -f mp4 "
    "file:@OUTPUT@";
// No -movflags here, so a copy into WebM carries none either.
const char kWebm[] =
    "-hide_banner -nostdin -y -i file:@INPUT@ @MAPS@ -sn -dn -vf \"@VIDEOFILTERS@\" -c:v libvpx-vp9 -crf 31 -b:v "
    "8000k -row-mt 1 -cpu-used 4 -pix_fmt yuv420p -c:a libopus -b:a 128k -ac 2 @AUDIOOPTIONS@ -f webm file:@OUTPUT@";
// No @AUDIOOPTIONS@ and a fixed -ar 48000: a copied sound must already have that sample rate.
const char kTvAc3[] =
    "-hide_banner -nostdin -y -i file:@INPUT@ @MAPS@ -sn -dn -vf \"@VIDEOFILTERS@\" -c:v libx264 -preset medium -crf "
    "22 -maxrate 20000k -bufsize 40000k -profile:v high -level:v 4.2 -pix_fmt yuv420p -c:a ac3 -b:a 448k -ar 48000 "
    "-movflags +faststart -f mp4 file:@OUTPUT@";
// Sound only: -vn means no picture is needed, and the copy maps only the audio.
const char kMp3[] =
    "-hide_banner -nostdin -y -i file:@INPUT@ @MAPS@ -sn -dn -vn -c:a libmp3lame -b:a 192k -ac 2 "
    "@AUDIOOPTIONS@ -f mp3 file:@OUTPUT@";
// No @MAPS@ and a -vf of its own rather than @VIDEOFILTERS@, which rules out a copy.
const char k3gp[] =
    "-hide_banner -nostdin -y -i file:@INPUT@ -sn -dn -vf \"fps=15,scale=s=@RESOLUTION@\" -c:v h263 -b:v 128k -c:a "
    "aac -b:a 32k -ac 1 -ar 16000 -f 3gp file:@OUTPUT@";
const char kXvid[] =
    "-hide_banner -nostdin -y -i file:@INPUT@ @MAPS@ -sn -dn -vf \"@VIDEOFILTERS@\" -c:v libxvid "
    "-b:v 2000k -c:a libmp3lame -b:a 128k -ac 2 @AUDIOOPTIONS@ -f avi file:@OUTPUT@";
// Stripped down to H.264 in WebM, a pairing the container check refuses.
const char kH264InWebm[] = "-y -i file:@INPUT@ @MAPS@ -c:v libx264 -pix_fmt yuv420p -c:a libopus -f webm file:@OUTPUT@";

// What a phone writes: H.264 High 3.1, 640x360 at 30 fps, AAC LC stereo.
StreamInfo PhoneVideo() {
  // The baseline each case changes; with the first case's traits it passes every check of
  // kPhoneH264.
  StreamInfo s;
  s.index = 0;
  s.type = StreamType::Video;
  s.codec = "h264";
  s.profile = "High";
  // H.264 levels are stored times ten: 31 is level 3.1, and -level:v 4.2 becomes the cap 42.
  s.level = 31;
  s.bitRate = 1500000;
  s.width = 640;
  s.height = 360;
  // Square pixels; 32:27 in a later case is refused.
  s.sampleAspectRatio = platform::Ratio{1, 1};
  s.frameRate = 30;
  s.fieldOrder = "progressive";
  s.pixelFormat = "yuv420p";
  // An SDR transfer; an HLG transfer makes an 8-bit format encode.
  s.colorTransfer = "bt709";
  s.isDefault = true;
  return s;
}

StreamInfo PhoneAudio() {
  StreamInfo s;
  // Index 1 follows the video at 0, which A() relies on.
  s.index = 1;
  s.type = StreamType::Audio;
  s.codec = "aac";
  s.profile = "LC";
  s.bitRate = 128000;
  s.channels = 2;
  s.channelLayout = "stereo";
  // 48 kHz, the rate kTvAc3 fixes with -ar.
  s.sampleRate = 48000;
  s.isDefault = true;
  return s;
}

// Index 2 and English text subtitles, added after the sound in the subtitle cases.
StreamInfo Subtitle() {
  StreamInfo s;
  s.index = 2;
  s.type = StreamType::Subtitle;
  s.codec = "subrip";
  s.language = "eng";
  return s;
}

MediaInfo PhoneClip() {
  MediaInfo m;
  m.container = "mov,mp4,m4a,3gp,3g2,mj2";
  m.duration = 4.0;
  // The file's rate counts when the video stream's own rate is unknown, as in the 11000000 case.
  m.bitRate = 1650000;
  m.streams = {PhoneVideo(), PhoneAudio()};
  return m;
}

using engine_test::Traits;

std::vector<std::string> Split(const std::string& cmd) {
  // A template that cannot be split fails the running case and yields an empty list, so the case
  // still goes on.
  auto args = SplitArguments(cmd);
  EXPECT_TRUE(args) << cmd;
  return args.value_or(std::vector<std::string>{});
}

std::vector<std::string> CopyTo(const std::vector<std::string>& middle, const std::string& muxer) {
  // The fixed head every copy starts with; the input keeps its file: prefix as in the templates.
  std::vector<std::string> args = {"-hide_banner", "-nostdin", "-y", "-i", "file:/in/clip.mov"};
  args.insert(args.end(), middle.begin(), middle.end());
  // The muxer name comes from the template's -f, and the output is the temporary path passed to
  // CopyArguments.
  args.insert(args.end(), {"-f", muxer, "file:/out/.clip.part.mp4"});
  return args;
}

struct Case {
  const char* name;
  std::function<void(MediaInfo&)> change;  // from the phone clip
  // Defaults are the common H.264 phone row and its traits; most cases give their own anyway.
  const char* cmd = kPhoneH264;
  // Traits of the target device, read by engine_test::Traits: a frame rate cap, whether it plays
  // portrait, a picture box and, in other cases, an aspect, subtitle handling or allowed audio
  // rates.
  const char* traits = "fps=60 portrait box=1920x1080";
  // A part of the reason to encode, or empty for a copy with these arguments.
  std::string whyNot;
  // The exact arguments expected for a copy, ignored when whyNot is set.
  std::vector<std::string> copy;
};

// Both helpers assume the video at 0 and the sound at 1, which holds until a case removes a
// stream.
StreamInfo& V(MediaInfo& m) { return m.streams[0]; }
StreamInfo& A(MediaInfo& m) { return m.streams[1]; }

TEST(CopyDecision, EachStreamMustAlreadyFitTheFormat) {
  // The expected copy: the first picture stream (capital V skips attached pictures in ffmpeg's
  // specifiers), the first audio stream, all mapped streams copied, and faststart kept from the
  // template.
  const std::vector<std::string> phoneCopy =
      CopyTo({"-map", "0:V:0", "-map", "0:a:0", "-c", "copy", "-movflags", "+faststart"}, "mp4");
  const std::vector<Case> cases = {
      {"a phone clip on a phone", [](MediaInfo&) {}, kPhoneH264, "fps=60 portrait box=1920x1080", "", phoneCopy},
      {"exactly the box, level and cap",
       [](MediaInfo& m) {
         // Every value sits exactly on its limit: box 1920x1080, level 42 against 4.2, 60 frames a
         // second against fps=60, and Constrained Baseline under a High profile.
         V(m).width = 1920;
         V(m).height = 1080;
         V(m).level = 42;
         V(m).frameRate = 60;
         V(m).profile = "Constrained Baseline";
       },
       kPhoneH264, "fps=60 portrait box=1920x1080", "", phoneCopy},
      {"portrait on a portrait device: the box turns",
       [](MediaInfo& m) {
         // 1080x1920 fits only because the portrait trait lets the box be turned.
         V(m).width = 1080;
         V(m).height = 1920;
       },
       kPhoneH264, "fps=60 portrait box=1920x1080", "", phoneCopy},
      {"turned by the display matrix, copied with it",
       [](MediaInfo& m) {
         // Stored as 1920x1080 with a 90 degree display matrix; the matrix travels with the copied
         // stream.
         V(m).width = 1920;
         V(m).height = 1080;
         V(m).rotation = 90;
       },
       kPhoneH264, "fps=60 portrait box=1920x1080", "", phoneCopy},
      {"portrait on a TV",
       [](MediaInfo& m) { std::swap(V(m).width, V(m).height); },
       kPhoneH264,
       "fps=60 box=640x360",
       "picture 360x640 is larger than 640x360",
       {}},
      {"larger than the box",
       [](MediaInfo&) {},
       kPhoneH264,
       "fps=60 box=480x270",
       "picture 640x360 is larger than 480x270",
       {}},
      {"another shape than the TV's",
       [](MediaInfo& m) { V(m).width = 480; },
       kPhoneH264,
       "fps=60 box=1920x1080 aspect=16:9",
       "picture 480x360 is not 16:9",
       {}},
      {"the TV's shape", [](MediaInfo&) {}, kPhoneH264, "fps=60 box=1920x1080 aspect=16:9", "", phoneCopy},
      {"another codec", [](MediaInfo& m) { V(m).codec = "mpeg4"; }, kPhoneH264, "fps=60", "video is mpeg4", {}},
      {"a profile above the format's",
       [](MediaInfo& m) { V(m).profile = "High 4:2:2"; },
       kPhoneH264,
       "fps=60",
       "video profile High 4:2:2",
       {}},
      {"plain Baseline is not Constrained",
       [](MediaInfo& m) { V(m).profile = "Baseline"; },
       kPhoneH264,
       "fps=60",
       "video profile Baseline",
       {}},
      {"a level above the format's",
       [](MediaInfo& m) { V(m).level = 50; },
       kPhoneH264,
       "fps=60",
       "video level 50 is above 42",
       {}},
      {"a level not known", [](MediaInfo& m) { V(m).level = 0; }, kPhoneH264, "fps=60", "video level unknown", {}},
      {"faster than the cap", [](MediaInfo& m) { V(m).frameRate = 60; }, kPhoneH264, "fps=30", "frame rate 60", {}},
      {"29.97 under a cap of 30", [](MediaInfo& m) { V(m).frameRate = 30000.0 / 1001; }, kPhoneH264, "fps=30", "",
       phoneCopy},
      {"another pixel format",
       [](MediaInfo& m) { V(m).pixelFormat = "yuvj420p"; },
       kPhoneH264,
       "fps=60",
       "pixel format yuvj420p is not yuv420p",
       {}},
      {"interlaced", [](MediaInfo& m) { V(m).fieldOrder = "tt"; }, kPhoneH264, "fps=60", "interlaced", {}},
      {"HDR for an 8-bit format",
       [](MediaInfo& m) { V(m).colorTransfer = "arib-std-b67"; },
       kPhoneH264,
       "fps=60",
       "HDR video",
       {}},
      {"pixels not square",
       [](MediaInfo& m) {
         // 32:27 is a non-square sample aspect, so the picture would be shown stretched.
         V(m).sampleAspectRatio = platform::Ratio{32, 27};
       },
       kPhoneH264,
       "fps=60",
       "pixels are not square",
       {}},
      {"above the bit rate ceiling",
       [](MediaInfo& m) { V(m).bitRate = 12000000; },
       kPhoneH264,
       "fps=60",
       "video bit rate 12000000 is above 10000000",
       {}},
      {"the stream's rate unknown: the file's counts",
       [](MediaInfo& m) {
         // With no stream rate, the file's 11000000 is compared to the 10000000 ceiling from
         // -maxrate 10000k.
         V(m).bitRate.reset();
         m.bitRate = 11000000;
       },
       kPhoneH264,
       "fps=60",
       "video bit rate 11000000",
       {}},
      {"another sound codec", [](MediaInfo& m) { A(m).codec = "mp3"; }, kPhoneH264, "fps=60", "audio is mp3", {}},
      {"HE-AAC", [](MediaInfo& m) { A(m).profile = "HE-AAC"; }, kPhoneH264, "fps=60", "AAC profile HE-AAC", {}},
      {"more channels than -ac",
       [](MediaInfo& m) { A(m).channels = 6; },
       kPhoneH264,
       "fps=60",
       "6 audio channels, the format takes 2",
       {}},
      {"a rate the device does not play",
       [](MediaInfo& m) { A(m).sampleRate = 96000; },
       kPhoneH264,
       "fps=60",
       "sample rate 96000",
       {}},
      {"AC-3 at the rate -ar asks for", [](MediaInfo& m) { A(m).codec = "ac3"; }, kTvAc3, "fps=60", "", phoneCopy},
      {"44.1 kHz where -ar says 48",
       [](MediaInfo& m) {
         // AC-3 itself is allowed, but 44100 is not the 48000 that -ar asks for.
         A(m).codec = "ac3";
         A(m).sampleRate = 44100;
       },
       kTvAc3,
       "fps=60",
       "sample rate 44100",
       {}},
      {"the main sound is the default one",
       [](MediaInfo& m) {
         // The first audio track is no longer default; the added one at index 2 is, and as the
         // second audio stream it is mapped as 0:a:1.
         A(m).isDefault = false;
         StreamInfo second = PhoneAudio();
         second.index = 2;
         m.streams.push_back(second);
       },
       kPhoneH264, "fps=60", "",
       CopyTo({"-map", "0:V:0", "-map", "0:a:1", "-c", "copy", "-movflags", "+faststart"}, "mp4")},
      {"no sound: the picture alone", [](MediaInfo& m) { m.streams.pop_back(); }, kPhoneH264, "fps=60", "",
       CopyTo({"-map", "0:V:0", "-c", "copy", "-movflags", "+faststart"}, "mp4")},
      {"text subtitles the device keeps as tracks",
       [](MediaInfo& m) { m.streams.push_back(Subtitle()); },
       kPhoneH264,
       "fps=60 subtitles=mov_text",
       "subtitles are converted",
       {}},
      {"subtitles the device takes none of", [](MediaInfo& m) { m.streams.push_back(Subtitle()); }, kPhoneH264,
       "fps=60", "", phoneCopy},
      {"sound alone for a video format",
       [](MediaInfo& m) { m.streams.erase(m.streams.begin()); },
       kPhoneH264,
       "fps=60",
       "the source has no picture",
       {}},
      {"HEVC Main on a Main phone, tagged for Apple",
       [](MediaInfo& m) {
         // Level 153 is 30 times 5.1, the HEVC way of writing the level-idc the template sets.
         V(m).codec = "hevc";
         V(m).profile = "Main";
         V(m).level = 153;
       },
       kPhoneHevc, "fps=60 portrait", "",
       CopyTo({"-map", "0:V:0", "-map", "0:a:0", "-c", "copy", "-tag:v", "hvc1", "-movflags", "+faststart"}, "mp4")},
      {"HEVC above level-idc",
       [](MediaInfo& m) {
         // 156 is level 5.2, one step above level-idc 5.1.
         V(m).codec = "hevc";
         V(m).profile = "Main";
         V(m).level = 156;
       },
       kPhoneHevc,
       "fps=60",
       "video level 156 is above 153",
       {}},
      {"VP9 and Opus into WebM",
       [](MediaInfo& m) {
         // A VP9 level of 0 is not refused here, unlike H.264's unknown level; Opus has no
         // profile, and audio-rates=48000 lets the 48 kHz sound pass.
         V(m).codec = "vp9";
         V(m).profile = "Profile 0";
         V(m).level = 0;
         A(m).codec = "opus";
         A(m).profile = "";
       },
       kWebm, "fps=30 audio-rates=48000", "", CopyTo({"-map", "0:V:0", "-map", "0:a:0", "-c", "copy"}, "webm")},
      {"a container that does not take the codec",
       [](MediaInfo& m) { A(m).codec = "opus"; },
       kH264InWebm,
       "",
       "webm does not take h264",
       {}},
      {"an encoder Norvale does not copy for",
       [](MediaInfo&) {},
       kXvid,
       "fps=30",
       "libxvid is not one Norvale copies",
       {}},
      {"a format with its own picture chain", [](MediaInfo&) {}, k3gp, "", "the format sets -vf itself", {}},
      {"an MP3 into the MP3 format",
       [](MediaInfo& m) {
         // An MP3 at exactly 192000 bits a second matches the template's -b:a 192k.
         A(m).codec = "mp3";
         A(m).profile = "";
         A(m).sampleRate = 44100;
         A(m).bitRate = 192000;
       },
       kMp3, "", "", CopyTo({"-map", "0:a:0", "-c", "copy"}, "mp3")},
      {"an MP3 above the chosen kbps",
       [](MediaInfo& m) {
         // 320000 is above the chosen 192k, so the sound is encoded again.
         A(m).codec = "mp3";
         A(m).bitRate = 320000;
       },
       kMp3,
       "",
       "audio bit rate 320000 is above 192k",
       {}},
  };
  // Each case starts from a fresh phone clip, changes it, and asks for a copy with the case's
  // template and traits.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MediaInfo source = PhoneClip();
    c.change(source);
    std::string whyNot;
    // whyNot is filled when the answer is to encode; the case names only a part of it, so the
    // wording around that part can change.
    auto args = CopyArguments(source, Split(c.cmd), Traits(c.traits), "/in/clip.mov", "/out/.clip.part.mp4", &whyNot);
    if (c.whyNot.empty()) {
      ASSERT_TRUE(args) << whyNot;
      // A copy must match argument for argument, order included.
      EXPECT_EQ(*args, c.copy);
    } else {
      EXPECT_FALSE(args);
      // An encode must give no arguments and a reason that contains the case's text.
      EXPECT_NE(whyNot.find(c.whyNot), std::string::npos) << whyNot;
    }
  }
}

TEST(CopyDecision, DoneWithANoteStillCountsAsDone) {
  // A note after Done, as in the copied status, still reads as done; a longer word, or Done later
  // inside an error, does not.
  EXPECT_TRUE(IsDoneStatus("Done"));
  EXPECT_TRUE(IsDoneStatus(kCopiedStatus));
  EXPECT_FALSE(IsDoneStatus("Error: Done (not really)"));
  EXPECT_FALSE(IsDoneStatus("Doned"));
  EXPECT_FALSE(IsDoneStatus("Stopped"));
}

// A phone's own clip for a phone is copied by the real queue: the row says
// so, and the picture's packets are the source's, byte for byte.
TEST(CopyDecision, APhoneClipIsCopiedWithItsPictureUntouched) {
  // Two separate folders, so the output never lands beside the source.
  std::string dir = testing_support::MakeTempDir("copy");
  std::string out = testing_support::MakeTempDir("copy-out");
  std::string source = dir + "phone.mp4";
  // One second of a 320x240 test picture at 30 frames a second, H.264 High in yuv420p, with 48 kHz
  // stereo AAC: a clip meant to meet the phone row's limits.
  auto made = testing_support::RunProgram({"ffmpeg",
                                           "-nostdin",
                                           "-y",
                                           "-loglevel",
                                           "error",
                                           "-f",
                                           "lavfi",
                                           "-i",
                                           "testsrc=size=320x240:rate=30:duration=1",
                                           "-f",
                                           "lavfi",
                                           "-i",
                                           "sine=duration=1:sample_rate=48000",
                                           "-ac",
                                           "2",
                                           "-c:v",
                                           "libx264",
                                           "-profile:v",
                                           "high",
                                           "-pix_fmt",
                                           "yuv420p",
                                           "-c:a",
                                           "aac",
                                           "-shortest",
                                           source});
  ASSERT_EQ(made.exitCode, 0) << made.output;

  engine_test::MainWindowDouble window(1, out, true, engine_test::SystemProbe());
  MyVideo* job = window.addJob(source, "ffmpeg", kPhoneH264, "mp4");
  // The same traits as the first table case, set before the queue runs.
  job->traits = "fps=60 portrait box=1920x1080";
  // Up to sixty seconds for the whole queue to finish.
  ASSERT_TRUE(window.runUntilAllDone(std::chrono::seconds(60)));
  // The copied status, not plain Done, shows the copy path was taken rather than an encode.
  EXPECT_EQ(window.records[job->id].finalStatus, kCopiedStatus);
  ASSERT_FALSE(job->savedAsFilename.empty());

  // ffmpeg's md5 muxer hashes the picture packets copied out of a file and writes the hash to
  // standard output.
  auto videoMd5 = [](const std::string& path) {
    auto r = testing_support::RunProgram(
        {"ffmpeg", "-nostdin", "-loglevel", "error", "-i", path, "-map", "0:v", "-c", "copy", "-f", "md5", "-"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output;
  };
  // Equal hashes mean the output's picture packets are the source's, unchanged.
  EXPECT_EQ(videoMd5(job->savedAsFilename), videoMd5(source));
  // The hash line must be there, so two failed runs with the same output cannot pass as equal.
  EXPECT_NE(videoMd5(source).find("MD5="), std::string::npos);
}

}  // namespace
