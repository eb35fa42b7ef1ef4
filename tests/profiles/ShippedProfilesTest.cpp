// The profiles.txt that Norvale ships is data, but every device a user picks
// from it must lead to a command that ffmpeg accepts and that writes a file the
// device plays. A typo in one of its sixty-odd command lines would only show
// when a user converts for that device, so each one is run here for real.
#include "core/CommandLine.h"
#include "core/SysUtils.h"
#include "engine/ConversionPlan.h"
#include "engine/ConverterCommand.h"
#include "platform/FfprobeMediaProbe.h"
#include "platform/Process.h"
#include "platform/fakes/Fakes.h"
#include "profiles/ProfileChoices.h"
#include "profiles/ProfileDatabase.h"
#include "tests/profiles/ProfileTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

const std::string kShippedFile = NORVALE_SHIPPED_PROFILES;

// The names shown in the codec lists, as ffprobe calls the codecs. A codec
// missing here is a typo in the file or a new codec this test must learn.
const std::map<std::string, std::string> kVideoCodecs = {
    {"H.264", "h264"}, {"HEVC (H.265)", "hevc"}, {"VP9", "vp9"},    {"MPEG-2", "mpeg2video"},
    {"Xvid", "mpeg4"}, {"MPEG-4", "mpeg4"},      {"H.263", "h263"}, {"None", ""},  // audio only
};
const std::map<std::string, std::string> kAudioCodecs = {
    {"AAC", "aac"}, {"AC-3", "ac3"}, {"MP3", "mp3"}, {"Opus", "opus"}};
// File format -> a name ffprobe's format_name holds for it.
const std::map<std::string, std::string> kContainers = {{"mp4", "mp4"},      {"m4a", "mp4"},   {"3gp", "3gp"},
                                                        {"mkv", "matroska"}, {"webm", "webm"}, {"avi", "avi"},
                                                        {"mpg", "mpeg"},     {"mp3", "mp3"}};

// The test clip: non-square pixels (120x120 shown as 4:3), 10-bit 4:2:2 and
// 5.1(side) sound at 60 frames a second, the awkward corners of real sources,
// so a command that forgets -pix_fmt, the pixel shape, a frame-rate cap or a
// stereo downmix fails here rather than on a device.
constexpr double kSourceAspect = 4.0 / 3.0;
constexpr int kSourceChannels = 6;

std::vector<Manufacturer> ReadShipped() {
  std::vector<Manufacturer> manufacturers;
  std::ifstream in(kShippedFile, std::ios::binary);
  EXPECT_TRUE(in.good()) << kShippedFile;
  ReadProfiles(in, manufacturers);
  return manufacturers;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// The entries of a resolution or aspect list as the lists show them.
std::vector<std::string> Entries(const std::string& list) {
  std::vector<std::string> entries;
  for (std::string piece : Split(list, ',')) {
    if (!piece.empty() && piece[0] == '*') piece.erase(0, 1);
    if (!piece.empty()) entries.push_back(piece);
  }
  return entries;
}

std::string MarkedDefault(const std::string& list) {
  for (const std::string& piece : Split(list, ','))
    if (piece.size() > 1 && piece[0] == '*') return piece.substr(1);
  return "";
}

// What a user who wants exactly this format ends up with: its own default,
// else the value the lists fall back to.
std::string ResolutionFor(const OutputFormat& f) {
  std::string marked = MarkedDefault(f.resolutions);
  std::vector<std::string> entries = Entries(f.resolutions);
  return !marked.empty() ? marked : entries.empty() ? "" : entries.front();
}

std::string AspectFor(const OutputFormat& f) {
  std::string marked = MarkedDefault(f.aspect_ratios);
  std::vector<std::string> entries = Entries(f.aspect_ratios);
  if (!marked.empty()) return marked;
  for (const char* fallback : {"16:9", "4:3"})
    for (const std::string& e : entries)
      if (e == fallback) return e;
  return entries.empty() ? "" : entries.front();
}

std::string Describe(const Manufacturer& m, const OutputDevice& d, const OutputFormat& f) {
  return m.name + "|" + d.name + "|" + f.ext + "|" + f.video_codec + "|" + f.audio_codec + "|" + f.kbps;
}

// The value after an option in an argument list, if the option is there.
std::optional<std::string> OptionValue(const std::vector<std::string>& args, const std::string& option) {
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == option) return args[i + 1];
  return std::nullopt;
}

double Ratio(const std::string& text, char separator) {
  auto parts = Split(text, separator);
  if (parts.size() != 2) return 0;
  double den = std::stod(parts[1]);
  return den == 0 ? 0 : std::stod(parts[0]) / den;
}

using testing_support::RunProgram;
using RunResult = testing_support::ProgramResult;

// ffprobe's view of a file: one key=value map per stream, and the container.
struct Probe {
  std::string container;
  std::vector<std::map<std::string, std::string>> streams;

  std::vector<std::map<std::string, std::string>> of(const std::string& type) const {
    std::vector<std::map<std::string, std::string>> found;
    for (const auto& s : streams)
      if (s.at("codec_type") == type) found.push_back(s);
    return found;
  }
};

Probe ProbeFile(const std::string& path) {
  RunResult r = RunProgram({"ffprobe", "-v", "error", "-show_entries",
                            "format=format_name:stream=codec_type,codec_name,codec_tag_string,width,height,"
                            "sample_aspect_ratio,pix_fmt,avg_frame_rate,field_order,channels",
                            "-of", "compact=p=0", path});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  Probe probe;
  for (const std::string& line : Split(r.output, '\n')) {
    std::map<std::string, std::string> fields;
    for (const std::string& field : Split(line, '|')) {
      auto eq = field.find('=');
      if (eq != std::string::npos) fields[field.substr(0, eq)] = field.substr(eq + 1);
    }
    if (fields.count("format_name"))
      probe.container = fields["format_name"];
    else if (fields.count("codec_type"))
      probe.streams.push_back(fields);
  }
  return probe;
}

// What the user's choice turns into: the command FindConvertCommand returns
// once the lists show this format's values.
struct Choice {
  std::string what;
  OutputFormat format;
  std::string resolution;
  std::string aspect;
  std::string exe, cmd, ext, traits;
  bool found = false;
};

class ShippedProfilesTest : public ::testing::Test {
 protected:
  void SetUp() override { profiles_test::ForgetSavedChoice(); }

  static void Pick(ChoiceList& list, const std::string& text, const std::string& what) {
    int i = list.findExact(text);
    ASSERT_GE(i, 0) << what << ": \"" << text << "\" is not offered";
    list.userSelect(i);
  }

  // Walks every format through the drop-down lists as a user would.
  std::vector<Choice> ChooseEveryFormat() {
    ProfileChoices choices;
    choices.LoadProfiles(kShippedFile);
    std::vector<Choice> result;
    for (size_t mi = 0; mi < choices.manufacturers.size(); ++mi) {
      const Manufacturer& m = choices.manufacturers[mi];
      for (size_t di = 0; di < m.devices.size(); ++di) {
        const OutputDevice& d = m.devices[di];
        for (const OutputFormat& f : d.formats) {
          Choice c{Describe(m, d, f), f, ResolutionFor(f), AspectFor(f), "", "", "", "", false};
          choices.ComboManufacturer.userSelect(static_cast<int>(mi));
          choices.ComboDevices.userSelect(static_cast<int>(di));
          Pick(choices.ComboFormat, f.ext, c.what);
          if (!f.video_codec.empty()) Pick(choices.ComboVideoCodec, f.video_codec, c.what);
          if (!f.audio_codec.empty()) Pick(choices.ComboAudioCodec, f.audio_codec, c.what);
          if (!f.kbps.empty()) Pick(choices.ComboKbps, f.kbps, c.what);
          if (!c.resolution.empty()) Pick(choices.ComboResolution, c.resolution, c.what);
          if (!c.aspect.empty()) Pick(choices.ComboAspectRatio, c.aspect, c.what);
          c.found = choices.FindConvertCommand(c.exe, c.cmd, c.ext, &c.traits);
          result.push_back(c);
        }
      }
    }
    return result;
  }

  platform::RecordingMessageBoxes boxes;
  platform::ScopedMessageBoxes install{&boxes};
  std::shared_ptr<platform::MediaProbe> probe =
      std::make_shared<platform::FfprobeMediaProbe>(platform::FindProgram("ffprobe"));
};

TEST_F(ShippedProfilesTest, OffersEnoughDevicesWithAppleAmongThem) {
  std::vector<Manufacturer> manufacturers = ReadShipped();
  size_t devices = 0, formats = 0;
  bool apple = false;
  for (const Manufacturer& m : manufacturers) {
    apple = apple || m.name == "Apple";
    EXPECT_FALSE(m.devices.empty()) << m.name;
    for (const OutputDevice& d : m.devices) {
      EXPECT_FALSE(d.formats.empty()) << m.name << "|" << d.name;
      ++devices;
      formats += d.formats.size();
    }
  }
  EXPECT_TRUE(apple);
  EXPECT_GE(manufacturers.size(), 10u);
  EXPECT_GE(devices, 25u);
  EXPECT_GE(formats, 40u);

  // Every line that is not a comment must be a whole format: a line missing
  // its last "|", or a copy of another, would silently offer nothing.
  std::ifstream in(kShippedFile, std::ios::binary);
  size_t profileLines = 0;
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.size() < 2 || line[0] == '#' || line[0] == ' ') continue;
    ++profileLines;
    EXPECT_GE(std::count(line.begin(), line.end(), '|'), 10) << line.substr(0, 80);
    EXPECT_EQ(line.back(), '|') << line.substr(0, 80);
  }
  EXPECT_EQ(profileLines, formats);
}

TEST_F(ShippedProfilesTest, EveryFormatIsCompleteAndItsCommandSplits) {
  const std::regex resolution("[1-9][0-9]*x[1-9][0-9]*");
  const std::regex aspect("[1-9][0-9]*:[1-9][0-9]*");
  for (const Manufacturer& m : ReadShipped()) {
    for (const OutputDevice& d : m.devices) {
      for (const OutputFormat& f : d.formats) {
        SCOPED_TRACE(Describe(m, d, f));
        EXPECT_FALSE(f.ext.empty());
        EXPECT_EQ(f.ext.find('.'), std::string::npos) << "the worker adds the dot";
        EXPECT_TRUE(kVideoCodecs.count(f.video_codec)) << f.video_codec;
        EXPECT_TRUE(kAudioCodecs.count(f.audio_codec)) << f.audio_codec;
        EXPECT_TRUE(std::regex_match(f.kbps, std::regex("[1-9][0-9]*"))) << f.kbps;
        EXPECT_EQ(f.exe, "ffmpeg");
        bool video = f.video_codec != "None";
        EXPECT_EQ(video, !f.resolutions.empty()) << "a video format needs its sizes";

        for (const auto& [list, pattern, placeholder] :
             {std::tuple{f.resolutions, resolution, "@RESOLUTION@"}, std::tuple{f.aspect_ratios, aspect, "@ASPECT@"}}) {
          std::vector<std::string> entries = Entries(list);
          for (const std::string& e : entries) EXPECT_TRUE(std::regex_match(e, pattern)) << e;
          auto marks = std::count(list.begin(), list.end(), '*');
          EXPECT_LE(marks, 1) << list;
          if (entries.size() > 1) {
            EXPECT_EQ(marks, 1) << list << ": several entries need a \"*\" default";
          }
          // An empty list would put an empty value into the command; the
          // plan's filters use the chosen values themselves.
          bool named = f.cmd.find(placeholder) != std::string::npos;
          bool planned = f.cmd.find("@VIDEOFILTERS@") != std::string::npos;
          if (entries.empty()) {
            EXPECT_FALSE(named) << placeholder;
          } else {
            EXPECT_TRUE(named || planned) << placeholder;
          }
        }
        for (const std::string& r : Entries(f.resolutions)) {
          auto size = Split(r, 'x');
          EXPECT_TRUE(std::stoi(size[0]) % 2 == 0 && std::stoi(size[1]) % 2 == 0) << r << " is not even";
        }

        std::string traitsError;
        EXPECT_TRUE(ParseDeviceTraits(f.traits, &traitsError)) << traitsError;
        std::optional<std::vector<std::string>> args = SplitArguments(f.cmd);
        ASSERT_TRUE(args.has_value()) << "an open quote";
        size_t inputs = 0, outputs = 0;
        for (const std::string& a : *args) {
          inputs += a.find("@INPUT@") != std::string::npos;
          outputs += a.find("@OUTPUT@") != std::string::npos;
        }
        EXPECT_EQ(inputs, 1u);
        EXPECT_EQ(outputs, 1u);
      }
    }
  }
}

// The largest bit rate and buffer (kbit/s, kbit) a decoder of a level must
// take: H.264 Table A-1 (High 1.25 times the Main and Baseline figures) and
// HEVC's Main tier. A cap above them makes a file the device may stutter on.
struct LevelLimit {
  int maxRate;
  int buffer;
};
const std::map<std::string, LevelLimit> kLevelLimits = {
    {"h264 baseline 1.3", {768, 2000}}, {"h264 baseline 3.0", {10000, 10000}}, {"h264 main 3.0", {10000, 10000}},
    {"h264 main 3.1", {14000, 14000}},  {"h264 main 4.0", {20000, 25000}},     {"h264 main 5.2", {240000, 240000}},
    {"h264 high 3.1", {17500, 17500}},  {"h264 high 4.0", {25000, 31250}},     {"h264 high 4.1", {62500, 78125}},
    {"h264 high 4.2", {62500, 78125}},  {"h264 high 5.1", {300000, 300000}},   {"h264 high 5.2", {300000, 300000}},
    {"hevc main 5.1", {40000, 40000}},  {"hevc main10 5.1", {40000, 40000}},
};

int Kbits(const std::string& value) {
  EXPECT_TRUE(std::regex_match(value, std::regex("[1-9][0-9]*k"))) << value;
  return std::atoi(value.c_str());
}

TEST_F(ShippedProfilesTest, EveryVideoFormatLetsTheQualityDecideUnderItsDevicesCap) {
  const std::regex x265Level("level-idc=([0-9.]+)");
  for (const Manufacturer& m : ReadShipped()) {
    for (const OutputDevice& d : m.devices) {
      for (const OutputFormat& f : d.formats) {
        SCOPED_TRACE(Describe(m, d, f));
        std::vector<std::string> args = SplitArguments(f.cmd).value_or(std::vector<std::string>{});
        std::string encoder = OptionValue(args, "-c:v").value_or("");
        if (encoder != "libx264" && encoder != "libx265" && encoder != "libvpx-vp9") continue;
        // A fixed key-frame interval: the encoders' own defaults put a key
        // frame every 250 frames or closer, which costs static footage dearly.
        EXPECT_TRUE(OptionValue(args, "-g") || OptionValue(args, "-force_key_frames")) << "no key-frame interval";
        ASSERT_TRUE(OptionValue(args, "-crf")) << "the quality should decide";
        std::optional<std::string> maxrate = OptionValue(args, "-maxrate");
        ASSERT_TRUE(maxrate) << "Norvale reads the ceiling from -maxrate";
        // The Kbps list shows the ceiling.
        EXPECT_EQ(std::to_string(Kbits(*maxrate)), f.kbps);
        if (encoder == "libvpx-vp9") {
          // Constrained quality: -b:v is the ceiling libvpx keeps to.
          EXPECT_EQ(OptionValue(args, "-b:v"), maxrate);
          continue;
        }
        EXPECT_FALSE(OptionValue(args, "-b:v")) << "a fixed rate spends the same bits on a still picture";
        std::string level;
        std::smatch match;
        std::string x265Params = OptionValue(args, "-x265-params").value_or("");
        if (encoder == "libx265" && std::regex_search(x265Params, match, x265Level)) level = match[1];
        if (encoder == "libx264") level = OptionValue(args, "-level:v").value_or("");
        std::string key = std::string(encoder == "libx264" ? "h264 " : "hevc ") +
                          OptionValue(args, "-profile:v").value_or("?") + " " + level;
        auto limit = kLevelLimits.find(key);
        ASSERT_NE(limit, kLevelLimits.end()) << key << " is missing from the table of level limits";
        EXPECT_LE(Kbits(*maxrate), limit->second.maxRate) << key;
        EXPECT_LE(Kbits(OptionValue(args, "-bufsize").value_or("0")), limit->second.buffer) << key;
      }
    }
  }
}

TEST_F(ShippedProfilesTest, EveryFormatIsReachableThroughTheLists) {
  for (const Choice& c : ChooseEveryFormat()) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.found);
    // The last format that agrees wins, so a later one that also agrees would
    // hide this one from every user.
    std::string expected = ReplaceAll(ReplaceAll(c.format.cmd, "@RESOLUTION@", c.resolution), "@ASPECT@", c.aspect);
    EXPECT_EQ(c.cmd, expected);
    EXPECT_EQ(c.exe, c.format.exe);
    EXPECT_EQ(c.ext, c.format.ext);
  }
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
}

// A conversion the worker's way: the plan from the probe of the clip and the
// device's traits, filled into the format's command.
struct Conversion {
  std::vector<std::string> args;
  RunResult run;
};

Conversion ConvertWithPlan(const Choice& c, const DeviceTraits& traits, const platform::MediaInfo& source,
                           const std::string& input, const std::string& output) {
  Conversion conversion;
  std::optional<std::vector<std::string>> args =
      BuildConverterArguments(c.exe, c.cmd, input, output, MakeConversionPlan(&source, traits));
  if (!args) return conversion;
  conversion.args = *args;
  conversion.run = RunProgram(conversion.args);
  return conversion;
}

bool Converted(const Conversion& c) {
  EXPECT_FALSE(c.args.empty()) << "the command could not be built";
  EXPECT_TRUE(c.run.started) << c.run.output;
  EXPECT_EQ(c.run.exitCode, 0) << ShellJoin(c.args) << "\n" << c.run.output;
  return !c.args.empty() && c.run.exitCode == 0;
}

bool Interlaced(const std::string& fieldOrder) {
  return fieldOrder == "tt" || fieldOrder == "bb" || fieldOrder == "tb" || fieldOrder == "bt";
}

// The portrait clip, a phone held upright: 360x640, taller than the smaller
// boxes. Devices that show portrait get it upright, fitted into their box
// turned upright; TVs get a frame of the chosen shape with bars beside it;
// the others a portrait picture inside their landscape box. Never larger
// than the clip, and never smaller than the box or the clip asks for.
constexpr int kPortraitWidth = 360;
constexpr int kPortraitHeight = 640;

void ExpectPortraitKept(const Probe& probe, const Choice& c, const DeviceTraits& traits, int boxWidth, int boxHeight) {
  SCOPED_TRACE("portrait clip");
  auto video = probe.of("video");
  ASSERT_EQ(video.size(), 1u);
  auto& v = video[0];
  int width = std::stoi(v["width"]), height = std::stoi(v["height"]);
  double sar = Ratio(v["sample_aspect_ratio"], ':');
  if (sar == 0) sar = 1;
  if (traits.portrait && boxWidth > boxHeight) std::swap(boxWidth, boxHeight);
  EXPECT_TRUE(width <= boxWidth && height <= boxHeight) << width << "x" << height << " outgrows the box";
  EXPECT_LE(height, kPortraitHeight) << width << "x" << height << " is blown up";
  EXPECT_TRUE(height >= kPortraitHeight - 2 || width >= boxWidth - 2 || height >= boxHeight - 2)
      << width << "x" << height << " is shrunk below both the clip and the box " << boxWidth << "x" << boxHeight;
  double shown = width * sar / height;
  double wanted = c.aspect.empty() ? static_cast<double>(kPortraitWidth) / kPortraitHeight : Ratio(c.aspect, ':');
  EXPECT_NEAR(shown / wanted, 1.0, 0.02) << "shown as " << shown << " instead of " << wanted;
  if (traits.portrait) {
    EXPECT_GT(height, width) << "a device that shows portrait gets a portrait frame";
  }
}

// The interlaced clip: 50 moving pictures a second woven into 25 frames of
// two fields each. The output's field order is only a flag, so idet looks at
// the pictures: left combed, every frame of the clip counts as interlaced.
void ExpectProgressive(const Probe& probe, const std::string& output) {
  SCOPED_TRACE("interlaced clip");
  auto video = probe.of("video");
  ASSERT_EQ(video.size(), 1u);
  EXPECT_FALSE(Interlaced(video[0]["field_order"])) << video[0]["field_order"];
  RunResult idet =
      RunProgram({"ffmpeg", "-hide_banner", "-nostdin", "-i", output, "-an", "-vf", "idet", "-f", "null", "-"});
  ASSERT_EQ(idet.exitCode, 0) << idet.output;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      idet.output, m,
      std::regex(
          "Single frame detection: TFF: *([0-9]+) BFF: *([0-9]+) Progressive: *([0-9]+) Undetermined: *([0-9]+)")))
      << idet.output;
  int combed = std::stoi(m[1]) + std::stoi(m[2]);
  int frames = combed + std::stoi(m[3]) + std::stoi(m[4]);
  // Deinterlaced, idet still takes one or two of these tiny frames for
  // interlaced; left combed, it counts every one.
  EXPECT_GE(frames, 10);
  EXPECT_LE(combed * 3, frames) << m[0];
}

TEST_F(ShippedProfilesTest, EveryFormatConvertsAClipIntoWhatTheDevicePlays) {
  const std::string dir = testing_support::MakeTempDir("shipped");
  // Very large frames take long to encode, so they get a shorter clip.
  std::map<std::string, std::vector<std::string>> clips = {
      {"short", {"testsrc2=s=120x120:r=60:d=0.3,setsar=4/3,format=yuv422p10le", "sine=d=0.3"}},
      {"shorter", {"testsrc2=s=120x120:r=60:d=0.1,setsar=4/3,format=yuv422p10le", "sine=d=0.1"}},
  };
  for (const auto& [name, sources] : clips) {
    RunResult made = RunProgram({"ffmpeg", "-hide_banner", "-nostdin", "-y", "-f", "lavfi", "-i", sources[0], "-f",
                                 "lavfi", "-i", sources[1], "-af", "aformat=channel_layouts=5.1(side)", "-c:v", "ffv1",
                                 "-c:a", "flac", dir + name + ".mkv"});
    ASSERT_EQ(made.exitCode, 0) << made.output;
  }
  RunResult made = RunProgram(
      {"ffmpeg", "-hide_banner", "-nostdin", "-y", "-f", "lavfi", "-i",
       "testsrc2=s=" + std::to_string(kPortraitWidth) + "x" + std::to_string(kPortraitHeight) + ":r=25:d=0.2", "-c:v",
       "ffv1", dir + "portrait.mkv"});
  ASSERT_EQ(made.exitCode, 0) << made.output;
  made = RunProgram({"ffmpeg", "-hide_banner", "-nostdin", "-y", "-f", "lavfi", "-i",
                     "testsrc2=s=192x144:r=50:d=0.8,interlace=scan=tff", "-c:v", "mpeg2video", "-flags", "+ilme+ildct",
                     "-top", "1", "-b:v", "2M", dir + "interlaced.mkv"});
  ASSERT_EQ(made.exitCode, 0) << made.output;
  std::map<std::string, platform::MediaInfo> sources;
  for (const char* name : {"short", "shorter", "portrait", "interlaced"}) {
    std::string error;
    std::optional<platform::MediaInfo> source = probe->probe(dir + name + ".mkv", &error);
    ASSERT_TRUE(source) << error;
    sources[name] = *source;
  }
  ASSERT_TRUE(Interlaced(sources["interlaced"].firstVideo()->fieldOrder));

  std::vector<Choice> choices = ChooseEveryFormat();
  for (size_t i = 0; i < choices.size(); ++i) {
    const Choice& c = choices[i];
    SCOPED_TRACE(c.what + " " + c.resolution + " " + c.aspect);
    ASSERT_TRUE(c.found);
    int boxWidth = 0, boxHeight = 0;
    if (!c.resolution.empty()) {
      auto size = Split(c.resolution, 'x');
      boxWidth = std::stoi(size[0]);
      boxHeight = std::stoi(size[1]);
    }
    std::string error;
    std::optional<DeviceTraits> traits = ParseDeviceTraits(c.traits, &error);
    ASSERT_TRUE(traits) << error;
    const std::string name = boxWidth >= 2560 ? "shorter" : "short";
    const std::string input = dir + name + ".mkv";
    const std::string output = dir + "out" + std::to_string(i) + "." + c.ext;
    const std::string& videoCodec = kVideoCodecs.at(c.format.video_codec);
    // Formats of fixed sizes: their own -vf, or a disc's.
    bool fixedSize = c.cmd.find("@VIDEOFILTERS@") == std::string::npos || c.traits.find("dvd") != std::string::npos;

    // The portrait and interlaced clips matter where the picture is decided
    // from the source; they convert beside the main clip.
    std::future<Conversion> portrait, interlaced;
    const std::string portraitOutput = dir + "portrait" + std::to_string(i) + "." + c.ext;
    const std::string interlacedOutput = dir + "interlaced" + std::to_string(i) + "." + c.ext;
    if (!videoCodec.empty() && !fixedSize) {
      portrait = std::async(std::launch::async, ConvertWithPlan, std::cref(c), *traits, sources["portrait"],
                            dir + "portrait.mkv", portraitOutput);
      interlaced = std::async(std::launch::async, ConvertWithPlan, std::cref(c), *traits, sources["interlaced"],
                              dir + "interlaced.mkv", interlacedOutput);
    }

    Conversion main = ConvertWithPlan(c, *traits, sources[name], input, output);
    ASSERT_TRUE(Converted(main));
    const std::vector<std::string>& args = main.args;
    // The worker's progress comes from these lines.
    EXPECT_NE(main.run.output.find("Duration:"), std::string::npos);
    EXPECT_NE(main.run.output.find(" time="), std::string::npos);

    Probe probe = ProbeFile(output);
    EXPECT_NE(probe.container.find(kContainers.at(c.ext)), std::string::npos) << probe.container;

    // The device's sound first; a home-cinema device ("surround" among its
    // traits) also gets this 5.1 source's six channels in a second track.
    auto audio = probe.of("audio");
    std::istringstream traitWords(c.traits);
    std::set<std::string> words{std::istream_iterator<std::string>(traitWords), {}};
    ASSERT_EQ(audio.size(), words.count("surround") ? 2u : 1u);
    EXPECT_EQ(audio[0]["codec_name"], kAudioCodecs.at(c.format.audio_codec));
    std::optional<std::string> channels = OptionValue(args, "-ac");
    EXPECT_EQ(std::stoi(audio[0]["channels"]), channels ? std::stoi(*channels) : kSourceChannels);
    if (audio.size() == 2) {
      EXPECT_EQ(audio[1]["channels"], std::to_string(kSourceChannels));
    }

    auto video = probe.of("video");
    if (videoCodec.empty()) {
      EXPECT_TRUE(video.empty());
      continue;
    }
    ASSERT_EQ(video.size(), 1u);
    auto& v = video[0];
    EXPECT_EQ(v["codec_name"], videoCodec);
    EXPECT_EQ(v["pix_fmt"], OptionValue(args, "-pix_fmt").value_or("yuv420p"));
    if (videoCodec == "hevc" && c.ext == "mp4") {
      EXPECT_EQ(v["codec_tag_string"], "hvc1") << "Apple players refuse hev1";
    }

    int width = std::stoi(v["width"]), height = std::stoi(v["height"]);
    double sar = Ratio(v["sample_aspect_ratio"], ':');
    if (sar == 0) sar = 1;
    EXPECT_TRUE(width % 2 == 0 && height % 2 == 0) << width << "x" << height;
    EXPECT_TRUE(width <= boxWidth && height <= boxHeight) << width << "x" << height << " outgrows the box";
    // The clip's picture is 160x120 in square pixels: never blown up beyond
    // that (padded to the frame's shape), except by formats of fixed sizes.
    double padded = c.aspect.empty() ? 1.0 : std::max(1.0, Ratio(c.aspect, ':') / kSourceAspect);
    if (!fixedSize) {
      EXPECT_LE(width, 160 * padded + 2) << width << "x" << height << " is blown up";
      EXPECT_LE(height, 122) << width << "x" << height << " is blown up";
    }
    EXPECT_TRUE(width == boxWidth || height == boxHeight || (!fixedSize && (height >= 118 || width >= 158)))
        << width << "x" << height << " is sized neither by the box nor by the picture";
    // The frame has the chosen shape, or the picture's own one; a frame that
    // fills the box exactly is a fixed-size format that pads to it.
    double shown = width * sar / height;
    double wanted = c.aspect.empty() ? kSourceAspect : Ratio(c.aspect, ':');
    if (!(c.aspect.empty() && width == boxWidth && height == boxHeight)) {
      EXPECT_NEAR(shown / wanted, 1.0, 0.02) << "shown as " << shown << " instead of " << wanted;
    }

    if (traits->maxFrameRate > 0) {
      EXPECT_LE(Ratio(v["avg_frame_rate"], '/'), traits->maxFrameRate + 0.01) << v["avg_frame_rate"];
    }

    if (portrait.valid() && Converted(portrait.get())) {
      ExpectPortraitKept(ProbeFile(portraitOutput), c, *traits, boxWidth, boxHeight);
    }
    if (interlaced.valid() && Converted(interlaced.get())) {
      ExpectProgressive(ProbeFile(interlacedOutput), interlacedOutput);
    }
  }
}

}  // namespace
