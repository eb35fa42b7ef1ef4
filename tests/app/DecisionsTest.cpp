// What Norvale decides from each source, end to end: the real program
// converts clips made here by the real ffmpeg, and each decision is read back
// from the file it wrote, with ffprobe and ffmpeg's own analysis filters
// (idet, signalstats, silencedetect, astats), as a user's player would see it.
#include "core/CommandLine.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testing_support::ProgramResult;
using testing_support::RunProgram;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

ProgramResult Ffmpeg(std::vector<std::string> args) {
  args.insert(args.begin(), {"ffmpeg", "-hide_banner", "-nostdin", "-y"});
  return RunProgram(args);
}

// ffmpeg's analysis of a file: it decodes the file as a player does (edit
// lists and encoder delays applied, every stream's times shifted by the same
// start offset) and runs the filters given; their findings are in the log.
std::string Analyse(const std::string& file, std::vector<std::string> filters) {
  std::vector<std::string> args = {"-i", file};
  args.insert(args.end(), filters.begin(), filters.end());
  args.insert(args.end(), {"-f", "null", "-"});
  ProgramResult r = Ffmpeg(args);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  return r.output;
}

// One key=value map per stream of the file, as ffprobe describes it.
std::vector<std::map<std::string, std::string>> Streams(const std::string& file, const std::string& type) {
  ProgramResult r = RunProgram({"ffprobe", "-v", "error", "-show_entries",
                                "stream=codec_type,codec_name,width,height,sample_aspect_ratio,avg_frame_rate,pix_fmt,"
                                "field_order,sample_rate,channels,color_transfer,color_primaries:stream_tags=language:"
                                "stream_side_data=rotation",
                                "-of", "compact=p=0:nk=0", file});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::vector<std::map<std::string, std::string>> streams;
  for (const std::string& line : Lines(r.output)) {
    std::map<std::string, std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '|');) {
      auto eq = field.find('=');
      if (eq != std::string::npos) fields[field.substr(0, eq)] = field.substr(eq + 1);
    }
    if (fields["codec_type"] == type) streams.push_back(fields);
  }
  return streams;
}

double Ratio(const std::string& text, char separator) {
  auto at = text.find(separator);
  if (at == std::string::npos) return 0;
  double den = std::stod(text.substr(at + 1));
  return den == 0 ? 0 : std::stod(text.substr(0, at)) / den;
}

// The shape a player shows the frame in: width over height, with its pixel
// shape.
double ShownShape(std::map<std::string, std::string> video) {
  double sar = Ratio(video["sample_aspect_ratio"], ':');
  return std::stoi(video["width"]) * (sar > 0 ? sar : 1.0) / std::stoi(video["height"]);
}

// The time of the first white frame: signalstats measures each decoded
// frame's mean luma (16 for limited-range black, 235 for white) and the
// metadata filter prints it after the frame's "pts_time:" line.
std::optional<double> FlashTime(const std::string& file) {
  std::string log = Analyse(file, {"-an", "-vf", "signalstats,metadata=print:key=lavfi.signalstats.YAVG"});
  const std::regex time("pts_time:([0-9.]+)"), luma("lavfi\\.signalstats\\.YAVG=([0-9.]+)");
  std::optional<double> frameTime;
  for (const std::string& line : Lines(log)) {
    std::smatch m;
    if (std::regex_search(line, m, time)) frameTime = std::stod(m[1]);
    if (std::regex_search(line, m, luma) && std::stod(m[1]) > 128 && frameTime) return frameTime;
  }
  return std::nullopt;
}

// The time the tone starts: silencedetect reports the end of the leading
// silence at the first sample louder than -30 dBFS (the tone peaks at -6 dBFS,
// the silence is digital zero, so codec noise cannot end it early).
std::optional<double> ToneOnset(const std::string& file) {
  std::string log = Analyse(file, {"-vn", "-af", "silencedetect=n=-30dB:d=0.05"});
  std::smatch m;
  const std::regex end("silence_end: ([0-9.]+)");
  if (std::regex_search(log, m, end)) return std::stod(m[1]);
  return std::nullopt;
}

// idet's multi-frame verdict (it weighs each frame with its neighbours):
// frames that still show two fields of different times, and all frames.
struct Combing {
  int interlaced = 0;
  int frames = 0;
};
Combing CountCombedFrames(const std::string& file) {
  std::string log = Analyse(file, {"-an", "-vf", "idet"});
  std::smatch m;
  const std::regex verdict(
      "Multi frame detection: TFF: *([0-9]+) BFF: *([0-9]+) Progressive: *([0-9]+) Undetermined: *([0-9]+)");
  Combing c;
  if (std::regex_search(log, m, verdict)) {
    c.interlaced = std::stoi(m[1]) + std::stoi(m[2]);
    c.frames = c.interlaced + std::stoi(m[3]) + std::stoi(m[4]);
  }
  return c;
}

// Which of two tones a track carries. Channel counts cannot tell tracks
// apart (the phone formats make every track stereo) and loudness changes
// with the encoder, but a sine's zero crossings per sample stay twice its
// frequency over the sample rate through any codec.
double DominantFrequency(const std::string& file) {
  std::string log = Analyse(file, {"-vn", "-af", "astats"});
  auto rate = Streams(file, "audio").at(0)["sample_rate"];
  std::smatch m;
  const std::regex crossings("Zero crossings rate: ([0-9.]+)");
  if (!std::regex_search(log, m, crossings)) return 0;
  return std::stod(m[1]) * std::stoi(rate) / 2;
}

// The video stream's packets, hashed as they are stored (no decoding).
std::string VideoPacketsHash(const std::string& file) {
  ProgramResult r =
      Ffmpeg({"-v", "error", "-i", file, "-map", "0:v:0", "-c", "copy", "-f", "hash", "-hash", "md5", "-"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  return r.output;
}

// A device as the user picks it on the command line.
struct Target {
  const char* folder;  // its outputs' folder
  std::vector<std::string> choice;
};

// H.264 with a 1920x1080 box, 60 fps cap, plays portrait.
const Target kIphone{"iphone",
                     {"--manufacturer", "Apple", "--device", "iPhone 7 and later", "--video-codec", "H.264",
                      "--resolution", "1920x1080"}};
// H.264 with a 1920x1080 box padded to 16:9, a second track for surround.
const Target kAppleTv{
    "appletv", {"--manufacturer", "Apple", "--device", "Apple TV HD", "--resolution", "1920x1080", "--aspect", "16:9"}};
// fps=30.
const Target kIphone30{"iphone6s",
                       {"--manufacturer", "Apple", "--device", "iPhone 5 to iPhone 6s", "--resolution", "1920x1080"}};
// fps=15, AAC at 16 kHz mono.
const Target k3gp{"3gp", {"--manufacturer", "Legacy devices", "--device", "3GP phone", "--video-codec", "MPEG-4"}};

// NTSC chosen; the source's rate may make it PAL.
const Target kDvd{
    "dvd", {"--manufacturer", "Legacy devices", "--device", "DVD player", "--kbps", "4000", "--resolution", "720x480"}};

// The clips, each at most two seconds and small, and the ffmpeg arguments
// that make them (split as a shell would; the clip's path follows them).
const std::map<std::string, std::string> kClips = {
    {"small.mkv", "-f lavfi -i testsrc2=s=320x180:r=25:d=1 -f lavfi -i sine=d=1 -c:v mpeg4 -c:a mp2"},
    {"portrait.mkv", "-f lavfi -i testsrc2=s=180x320:r=25:d=1 -f lavfi -i sine=d=1 -c:v mpeg4 -c:a mp2"},
    // Stored landscape, shown turned (a phone held upright); turned below,
    // since ffmpeg writes the rotation only when copying.
    {"upright.mp4", "-f lavfi -i testsrc2=s=320x180:r=25:d=1 -f lavfi -i sine=d=1 -c:v mpeg4 -c:a aac"},
    // PAL interlaced MPEG-2: 50 moving pictures a second woven into 25 frames
    // of two fields each, so the fields of a frame differ and idet sees them.
    {"interlaced.mpg",
     "-f lavfi -i testsrc2=s=720x576:r=50:d=1 -f lavfi -i sine=d=1 -vf interlace=scan=tff -c:v mpeg2video "
     "-flags +ilme+ildct -top 1 -b:v 4M -c:a mp2"},
    // 60 fps black with white from exactly 1.0 s, and silence with a 1 kHz
    // tone from exactly 1.0 s, both for a tenth of a second. The flash lasts
    // six frames because a cap keeps one frame in two or four: a single white
    // frame may be one that is dropped, which says nothing about sync.
    {"flash.mkv",
     "-f lavfi -i \"color=c=black:s=160x90:r=60:d=2,drawbox=c=white:t=fill:enable='between(t,1,1.099)'\" "
     "-f lavfi -i \"aevalsrc='if(between(t,1,1.1),0.5*sin(2*PI*1000*t),0)':s=48000:d=2\" -c:v ffv1 -c:a flac"},
    // An MP3 with its cover picture, as music shops sell them.
    {"cover.mp3",
     "-f lavfi -i sine=d=1 -f lavfi -i testsrc2=s=64x64:d=0.04 -map 0:a -map 1:v -c:a libmp3lame -c:v mjpeg "
     "-disposition:v attached_pic"},
    {"hires.mkv", "-f lavfi -i testsrc2=s=160x90:r=25:d=1 -f lavfi -i sine=r=96000:d=1 -c:v mpeg4 -c:a flac"},
    // A 440 Hz first track and a 1000 Hz second one, flagged default, as
    // films with a commentary first carry them.
    {"twotracks.mkv",
     "-f lavfi -i testsrc2=s=160x90:r=25:d=1 -f lavfi -i sine=f=440:d=1 -f lavfi -i sine=f=1000:d=1 "
     "-map 0 -map 1 -map 2 -c:v mpeg4 -c:a mp2 -disposition:a:0 0 -disposition:a:1 default"},
    // HDR10 as a camera or a streaming rip tags it: 10-bit, BT.2020, PQ.
    {"hdr.mkv",
     "-f lavfi -i testsrc2=s=160x90:r=25:d=1,format=yuv420p10le -f lavfi -i sine=d=1 -c:v ffv1 "
     "-color_primaries bt2020 -color_trc smpte2084 -colorspace bt2020nc -c:a flac"},
    {"surround.mkv",
     "-f lavfi -i testsrc2=s=160x90:r=25:d=1 -f lavfi -i sine=d=1 -af aformat=channel_layouts=5.1 -c:v mpeg4 "
     "-c:a flac"},
    // As a phone records it, ready for the iPhone format as it is.
    {"fits.mp4",
     "-f lavfi -i testsrc2=s=320x180:r=30:d=1 -f lavfi -i sine=r=48000:d=1 -c:v libx264 -profile:v high "
     "-pix_fmt yuv420p -c:a aac -ac 2 -movflags +faststart"},
    {"pal25.mkv", "-f lavfi -i testsrc2=s=320x240:r=25:d=1 -f lavfi -i sine=d=1 -c:v mpeg4 -c:a mp2"},
    {"song.mp3", "-f lavfi -i sine=d=1 -c:a libmp3lame"},
    // french.srt is written beside the clips first.
    {"subtitled.mkv",
     "-f lavfi -i testsrc2=s=160x90:r=25:d=1 -f lavfi -i sine=d=1 -i french.srt -map 0 -map 1 -map 2 -c:v mpeg4 "
     "-c:a mp2 -c:s srt -metadata:s:s:0 language=fre"},
};
const char* const kRotatedClip = "rotated.mp4";

// The same flash clip through a frame-rate cap: the white frame and the tone
// onset must stay within 20 ms (under a frame at 60 fps; the fault this
// guards against, -r, put the picture 67 to 133 ms late).
void ExpectInSyncUnderCap(const std::string& output, double cap) {
  auto video = Streams(output, "video");
  ASSERT_EQ(video.size(), 1u);
  // Else the cap was not applied and the row proves nothing.
  EXPECT_NEAR(Ratio(video[0]["avg_frame_rate"], '/'), cap, 0.01);
  std::optional<double> flash = FlashTime(output), tone = ToneOnset(output);
  ASSERT_TRUE(flash) << "no white frame left";
  ASSERT_TRUE(tone) << "no tone left";
  std::printf("[ measured ] %.0f fps cap: flash at %.4f s, tone at %.4f s, picture %+.1f ms against the sound\n", cap,
              *flash, *tone, (*flash - *tone) * 1000);
  EXPECT_NEAR(*flash, 1.0, 0.034) << "the flash moved";
  EXPECT_NEAR(*flash - *tone, 0.0, 0.020) << "flash at " << *flash << " s, tone at " << *tone << " s";
}

void ExpectPicture(const std::string& output, int width, int height) {
  auto video = Streams(output, "video");
  ASSERT_EQ(video.size(), 1u);
  EXPECT_EQ(video[0]["width"] + "x" + video[0]["height"], std::to_string(width) + "x" + std::to_string(height));
  EXPECT_NEAR(ShownShape(video[0]), static_cast<double>(width) / height, 0.01);
  // Turned by the pixels, not by a flag some players ignore.
  EXPECT_EQ(video[0].count("rotation") ? std::stoi(video[0]["rotation"]) : 0, 0);
}

// What a row's check gets: the clip, the file written, and the status line
// the run printed for the clip.
struct Converted {
  std::string clip;
  std::string output;
  std::string status;
};

struct Row {
  const char* decision;
  std::string clip;
  const Target* target;
  std::function<void(const Converted&)> check;
};

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"a small picture is not blown up to the box", "small.mkv", &kIphone,
       [](const Converted& c) { ExpectPicture(c.output, 320, 180); }},
      {"a portrait picture stays portrait at its size on a phone", "portrait.mkv", &kIphone,
       [](const Converted& c) { ExpectPicture(c.output, 180, 320); }},
      {"a turned phone clip is written upright on a phone", kRotatedClip, &kIphone,
       [](const Converted& c) { ExpectPicture(c.output, 180, 320); }},
      {"a portrait picture gets a 16:9 landscape frame on a TV", "portrait.mkv", &kAppleTv,
       [](const Converted& c) {
         const std::string& out = c.output;
         auto video = Streams(out, "video");
         ASSERT_EQ(video.size(), 1u);
         EXPECT_NEAR(ShownShape(video[0]), 16.0 / 9.0, 0.02);
         // Pillar bars beside the picture at its own height, not shrunk.
         EXPECT_EQ(video[0]["height"], "320");
       }},
      {"an interlaced picture comes out progressive", "interlaced.mpg", &kIphone,
       [](const Converted& c) {
         const std::string& out = c.output;
         auto video = Streams(out, "video");
         ASSERT_EQ(video.size(), 1u);
         EXPECT_EQ(video[0]["field_order"], "progressive");
         // The field order is only a flag (an encoder writes it progressive
         // over combed frames too); idet looks at the pictures. The source
         // measures 25 of 25 frames interlaced.
         Combing combing = CountCombedFrames(out);
         std::printf("[ measured ] interlaced source: %d of %d output frames combed\n", combing.interlaced,
                     combing.frames);
         EXPECT_GE(combing.frames, 20);
         EXPECT_LE(combing.interlaced, combing.frames / 10);
       }},
      {"a 30 fps cap keeps picture and sound together", "flash.mkv", &kIphone30,
       [](const Converted& c) { ExpectInSyncUnderCap(c.output, 30); }},
      {"a 15 fps cap keeps picture and sound together", "flash.mkv", &k3gp,
       [](const Converted& c) { ExpectInSyncUnderCap(c.output, 15); }},
      {"an MP3 with a cover picture gives sound without a video track", "cover.mp3", &kIphone,
       [](const Converted& c) {
         const std::string& out = c.output;
         EXPECT_TRUE(Streams(out, "video").empty());
         auto audio = Streams(out, "audio");
         ASSERT_EQ(audio.size(), 1u);
         EXPECT_EQ(audio[0]["codec_name"], "aac");
       }},
      {"96 kHz sound comes out at 48 kHz", "hires.mkv", &kIphone,
       [](const Converted& c) {
         const std::string& out = c.output;
         auto audio = Streams(out, "audio");
         ASSERT_EQ(audio.size(), 1u);
         EXPECT_EQ(audio[0]["codec_name"], "aac");
         EXPECT_EQ(audio[0]["sample_rate"], "48000");
       }},
      {"the audio track flagged default is the one kept", "twotracks.mkv", &kIphone,
       [](const Converted& c) {
         const std::string& out = c.output;
         auto audio = Streams(out, "audio");
         ASSERT_EQ(audio.size(), 1u);
         double frequency = DominantFrequency(out);
         std::printf("[ measured ] two tracks: the output's tone is %.0f Hz (default track 1000 Hz, first 440 Hz)\n",
                     frequency);
         EXPECT_NEAR(frequency, 1000, 100) << "not the default track's tone";
       }},
      {"an HDR picture is mapped to BT.709 for an 8-bit H.264 device", "hdr.mkv", &kIphone,
       [](const Converted& c) {
         const std::string& out = c.output;
         auto video = Streams(out, "video");
         ASSERT_EQ(video.size(), 1u);
         EXPECT_EQ(video[0]["pix_fmt"], "yuv420p");
         EXPECT_EQ(video[0]["color_transfer"], "bt709");
         EXPECT_EQ(video[0]["color_primaries"], "bt709");
       }},
      {"5.1 sound keeps a 6-channel track beside the stereo one on a TV", "surround.mkv", &kAppleTv,
       [](const Converted& c) {
         const std::string& out = c.output;
         auto audio = Streams(out, "audio");
         ASSERT_EQ(audio.size(), 2u);
         EXPECT_EQ(audio[0]["codec_name"] + " " + audio[0]["channels"], "aac 2");
         EXPECT_EQ(audio[1]["codec_name"] + " " + audio[1]["channels"], "ac3 6");
       }},
      {"text subtitles stay a track with their language", "subtitled.mkv", &kIphone,
       [](const Converted& c) {
         const std::string& out = c.output;
         auto subtitles = Streams(out, "subtitle");
         ASSERT_EQ(subtitles.size(), 1u);
         EXPECT_EQ(subtitles[0]["codec_name"], "mov_text");
         EXPECT_EQ(subtitles[0]["tag:language"], "fre");
       }},
      {"a source that already fits is copied, its video untouched", "fits.mp4", &kIphone,
       [](const Converted& c) {
         EXPECT_EQ(c.status, "Done (copied, no quality lost)");
         EXPECT_EQ(VideoPacketsHash(c.output), VideoPacketsHash(c.clip));
       }},
      {"a 25 fps source becomes a PAL disc, not 29.97", "pal25.mkv", &kDvd,
       [](const Converted& c) {
         auto video = Streams(c.output, "video");
         ASSERT_EQ(video.size(), 1u);
         EXPECT_EQ(video[0]["width"] + "x" + video[0]["height"], "720x576");
         EXPECT_EQ(video[0]["avg_frame_rate"], "25/1");
       }},
      {"sound alone on a disc player gets a black picture as long as the sound", "song.mp3", &kDvd,
       [](const Converted& c) {
         auto video = Streams(c.output, "video");
         ASSERT_EQ(video.size(), 1u);
         EXPECT_EQ(video[0]["width"] + "x" + video[0]["height"], "720x480");
         EXPECT_EQ(Streams(c.output, "audio").size(), 1u);
       }},
  };
  return rows;
}

// One headless run: every clip of the rows for one device, two at a time.
struct DeviceRun {
  ProgramResult result;
  std::map<std::string, std::string> outputs;   // clip -> the file written
  std::map<std::string, std::string> statuses;  // clip -> its last status line
};

DeviceRun ConvertFor(const Target& target, const std::string& dir, const std::set<std::string>& clips) {
  std::vector<std::string> args = {NORVALE_PROGRAM, "--headless"};
  args.insert(args.end(), target.choice.begin(), target.choice.end());
  args.insert(args.end(), {"--jobs", "2", "--output", dir + target.folder});
  for (const std::string& clip : clips) args.push_back(dir + clip);
  DeviceRun run;
  run.result = RunProgram(args);
  // Each clip's status changes are printed as "clip: status", and a
  // converted file is listed as "clip -> output" at the end.
  for (const std::string& clip : clips) {
    for (const std::string& line : Lines(run.result.output)) {
      if (line.rfind(clip + " -> ", 0) == 0) run.outputs[clip] = line.substr(clip.size() + 4);
      if (line.rfind(clip + ": ", 0) == 0) run.statuses[clip] = line.substr(clip.size() + 2);
    }
  }
  return run;
}

TEST(DecisionsTest, EachDecisionShowsInTheFileWritten) {
  const std::string dir = testing_support::MakeTempDir("decisions");
  {
    // The clips are made in their folder, so their recipes name no paths.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    testing_support::WriteFile(dir + "french.srt", "1\n00:00:00,100 --> 00:00:00,900\nBonjour\n");
    std::vector<std::future<ProgramResult>> made;
    for (const auto& [name, recipe] : kClips) {
      std::optional<std::vector<std::string>> make = SplitArguments(recipe);
      ASSERT_TRUE(make) << recipe;
      make->push_back(name);
      made.push_back(std::async(std::launch::async, [make] { return Ffmpeg(*make); }));
    }
    for (auto& m : made) {
      ProgramResult r = m.get();
      ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    ProgramResult rotated = Ffmpeg({"-i", "upright.mp4", "-c", "copy", "-metadata:s:v:0", "rotate=90", kRotatedClip});
    ASSERT_EQ(rotated.exitCode, 0) << rotated.output;
  }

  // One run per device, all at once.
  std::map<const Target*, std::set<std::string>> clipsFor;
  for (const Row& row : Rows()) clipsFor[row.target].insert(row.clip);
  std::map<const Target*, std::future<DeviceRun>> pending;
  for (const auto& [target, clips] : clipsFor)
    pending[target] = std::async(std::launch::async, ConvertFor, std::cref(*target), dir, clips);
  std::map<const Target*, DeviceRun> runs;
  for (auto& [target, run] : pending) runs[target] = run.get();

  for (const auto& [target, run] : runs) EXPECT_EQ(run.result.exitCode, 0) << run.result.output;
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.decision);
    const DeviceRun& run = runs[row.target];
    auto output = run.outputs.find(row.clip);
    if (output == run.outputs.end()) {
      ADD_FAILURE() << row.clip << " was not converted:\n" << run.result.output;
      continue;
    }
    row.check({dir + row.clip, output->second, run.statuses.at(row.clip)});
  }
}

}  // namespace
