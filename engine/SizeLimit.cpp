#include "engine/SizeLimit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace {

// Bits per pixel below which x264 at its medium preset gives a better
// picture smaller: measured on six kinds of footage under 2 MB for 20 s of
// 720p30 (docs/benchmarks.md), stepping down at 0.040 (to 540 lines) beat
// stepping at 0.058 (to 360 lines, where SSIM reaches 0.90 on a fractal
// zoom) on five clips of six. The picture is made smaller before it gets
// fewer bits than this.
constexpr double kAcceptableBitsPerPixel = 0.040;
// At the smallest picture a job may still go down to this share of the
// acceptable rate (soft, but recognisable); under it the limit is refused.
constexpr double kLowestShare = 1.0 / 3;
// The encoders' aim at an average rate is good to a few percent over a
// whole file; the rest of the margin is the container's (StreamBudget).
constexpr double kAimMargin = 0.03;

enum class Passes { Ffmpeg, X265Params, None };

struct Encoder {
  const char* name;
  // Bits an encoder needs for the look x264 has with one: the newer codecs
  // need fewer, MPEG-4 ASP (Xvid) and H.263 more (published comparisons agree
  // on these ratios within a tenth).
  double bitsFactor;
  Passes passes;
};

// Every encoder the shipped formats use. Each of them has a real second
// pass in ffmpeg: x265 through its own parameters, the others through
// -pass and -passlogfile.
constexpr Encoder kEncoders[] = {
    {"libx264", 1.0, Passes::Ffmpeg}, {"libx265", 0.6, Passes::X265Params}, {"libvpx-vp9", 0.65, Passes::Ffmpeg},
    {"libvpx", 1.1, Passes::Ffmpeg},  {"mpeg4", 1.6, Passes::Ffmpeg},       {"libxvid", 1.6, Passes::Ffmpeg},
    {"h263", 1.8, Passes::Ffmpeg},    {"mpeg2video", 1.8, Passes::Ffmpeg},  {"libaom-av1", 0.55, Passes::Ffmpeg},
    {"libsvtav1", 0.6, Passes::None},
};

// An encoder not listed gets one pass at the average rate: the best it is
// known to offer.
Encoder EncoderFor(const std::string& name) {
  for (const Encoder& e : kEncoders)
    if (name == e.name) return e;
  return {"", 1.6, Passes::None};
}

// The sound's steps when the budget is tight, best first.
struct AudioStep {
  int64_t bitRate;
  bool mono;
};
constexpr AudioStep kAudioSteps[] = {{128000, false}, {96000, false}, {64000, false}, {48000, true}};

// The picture's steps, in lines: the usual sizes of each class of screen.
constexpr int kLineSteps[] = {1080, 720, 540, 360};
constexpr double kSteppedFrameRate = 30;

int EvenAtLeastTwo(double value) { return std::max(2, static_cast<int>(value) / 2 * 2); }

std::string Trimmed(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

std::string LengthText(double seconds) {
  long s = std::lround(seconds);
  if (s < 90) return std::to_string(s) + " s";
  long minutes = std::lround(seconds / 60);
  if (minutes < 90) return std::to_string(minutes) + " min";
  return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

// The bytes a muxer adds per packet (headers, index entries): measured on
// a minute of 30 fps H.264 or VP9 with 64 kbit/s sound.
double BytesPerPacket(const std::string& muxer) {
  if (muxer == "mp4" || muxer == "mov" || muxer == "ipod" || muxer == "3gp" || muxer == "3g2") return 16;
  if (muxer == "matroska" || muxer == "webm") return 9;
  if (muxer == "avi") return 28;
  return 40;  // MPEG streams and whatever else: their packets carry more
}

struct Picture {
  DeviceTraits traits;
  int width = 0;
  int height = 0;
  double frameRate = 0;
  double pixelsPerSecond() const { return static_cast<double>(width) * height * frameRate; }
};

Picture PictureFor(const platform::StreamInfo* video, const DeviceTraits& traits) {
  Picture p;
  p.traits = traits;
  PlannedPictureSize(video, traits, p.width, p.height);
  if (p.width <= 0 || p.height <= 0) {
    p.width = traits.boxWidth > 0 ? traits.boxWidth : 1920;
    p.height = traits.boxHeight > 0 ? traits.boxHeight : 1080;
  }
  p.frameRate = video && video->frameRate > 0 ? video->frameRate : kSteppedFrameRate;
  if (traits.maxFrameRate > 0) p.frameRate = std::min(p.frameRate, traits.maxFrameRate);
  return p;
}

// The pictures to try, largest first: as the device gets it, then at no
// more than 30 frames a second, then each smaller class of screen.
std::vector<Picture> PictureSteps(const platform::StreamInfo* video, const DeviceTraits& device) {
  std::vector<Picture> steps{PictureFor(video, device)};
  auto addIfSmaller = [&](const DeviceTraits& traits) {
    Picture p = PictureFor(video, traits);
    if (p.pixelsPerSecond() < steps.back().pixelsPerSecond() * 0.99) steps.push_back(p);
  };
  DeviceTraits capped = device;
  if (capped.maxFrameRate <= 0 || capped.maxFrameRate > kSteppedFrameRate) capped.maxFrameRate = kSteppedFrameRate;
  addIfSmaller(capped);
  for (int lines : kLineSteps) {
    DeviceTraits smaller = capped;
    int width = EvenAtLeastTwo(lines * 16.0 / 9 + 0.5);
    smaller.boxWidth = device.boxWidth > 0 ? std::min(device.boxWidth, width) : width;
    smaller.boxHeight = device.boxHeight > 0 ? std::min(device.boxHeight, lines) : lines;
    addIfSmaller(smaller);
  }
  return steps;
}

std::string Kilobits(int64_t bitRate) { return std::to_string(std::max<int64_t>(1, bitRate / 1000)) + "k"; }

// Sets option to value, adding both after `after` (or before `before`)
// when the command has no such option.
void SetOption(std::vector<std::string>& argv, const std::string& option, const std::string& value, size_t at) {
  auto found = std::find(argv.begin(), argv.end(), option);
  if (found != argv.end() && found + 1 != argv.end()) {
    *(found + 1) = value;
    return;
  }
  argv.insert(argv.begin() + static_cast<std::ptrdiff_t>(at), {option, value});
}

void RemoveOption(std::vector<std::string>& argv, const std::string& option) {
  for (auto it = argv.begin(); it != argv.end();) {
    if (*it == option && it + 1 != argv.end())
      it = argv.erase(it, it + 2);
    else
      ++it;
  }
}

}  // namespace

std::optional<int64_t> ParseByteSize(const std::string& input) {
  std::string text = Trimmed(input);
  size_t unitAt = 0;
  while (unitAt < text.size() && (std::isdigit(static_cast<unsigned char>(text[unitAt])) || text[unitAt] == '.'))
    ++unitAt;
  double number = 0;
  if (unitAt == 0 || !ParseFiniteReal(text.substr(0, unitAt), number)) return std::nullopt;
  std::string unit = Trimmed(text.substr(unitAt));
  for (char& c : unit) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const std::pair<const char*, double> kUnits[] = {
      {"", 1},
      {"b", 1},
      {"k", 1e3},
      {"kb", 1e3},
      {"m", 1e6},
      {"mb", 1e6},
      {"g", 1e9},
      {"gb", 1e9},
      {"kib", 1024.0},
      {"mib", 1048576.0},
      {"gib", 1073741824.0},
      {"ki", 1024.0},
      {"mi", 1048576.0},
      {"gi", 1073741824.0},
  };
  for (const auto& [name, scale] : kUnits) {
    if (unit != name) continue;
    double bytes = number * scale;
    if (bytes < 1 || bytes > 9e18) return std::nullopt;
    return static_cast<int64_t>(bytes);
  }
  return std::nullopt;
}

std::string ByteSizeText(int64_t bytes) {
  struct Unit {
    double scale;
    const char* name;
  };
  constexpr Unit kUnits[] = {{1e9, "GB"}, {1e6, "MB"}, {1e3, "kB"}};
  for (const Unit& unit : kUnits) {
    if (bytes < unit.scale) continue;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", bytes / unit.scale);
    std::string number = text;
    number.erase(number.find_last_not_of('0') + 1);
    if (number.back() == '.') number.pop_back();
    return number + " " + unit.name;
  }
  return std::to_string(bytes) + " bytes";
}

std::string SizeLimitNotApplicable(const TemplateOptions& format, const DeviceTraits& traits) {
  if (!format.video || (format.videoEncoder.empty() && !traits.dvd))
    return "This format holds sound only: its bit rate decides its size";
  if (traits.dvd) return "A DVD's picture and bit rate are fixed by the disc";
  return {};
}

int64_t StreamBudget(int64_t limit, double seconds, const std::string& muxer, double frameRate, bool audio) {
  const double packets = seconds * (std::max(frameRate, 1.0) + (audio ? 50 : 0));
  const double container = 16 * 1024 + packets * BytesPerPacket(muxer);
  return static_cast<int64_t>(limit * (1 - kAimMargin) - container);
}

SizePlan PlanForSize(double seconds, const platform::MediaInfo* source, const TemplateOptions& format,
                     const DeviceTraits& device) {
  SizePlan plan;
  plan.traits = device;
  // A second, surround track costs more than the whole picture of a file
  // meant for sending.
  plan.traits.surround = false;
  const platform::StreamInfo* video = source ? source->firstVideo() : nullptr;
  const bool audio = format.audio && !format.audioEncoder.empty() && (!source || source->hasAudio());
  const Encoder encoder = EncoderFor(format.videoEncoder);
  const std::vector<Picture> steps = PictureSteps(video, plan.traits);

  const int64_t budget = StreamBudget(device.maxBytes, seconds, format.muxer, steps.front().frameRate, audio);
  const double budgetRate = seconds > 0 ? std::max<double>(0, budget) * 8 / seconds : 0;

  // The format's own command, when even its ceiling fits.
  const int64_t ceiling = BitRate(format.videoRate).value_or(0);
  const int64_t formatAudio = audio ? BitRate(format.audioRate).value_or(kAudioSteps[0].bitRate) : 0;
  if (ceiling > 0 && ceiling + formatAudio <= budgetRate) {
    plan.kind = SizePlan::Kind::AsIs;
    plan.pictureWidth = steps.front().width;
    plan.pictureHeight = steps.front().height;
    plan.frameRate = steps.front().frameRate;
    return plan;
  }

  // The sound first, at the best step that leaves the picture three
  // quarters of the budget, never above the format's own rate.
  if (audio) {
    const AudioStep* chosen = &kAudioSteps[std::size(kAudioSteps) - 1];
    for (const AudioStep& step : kAudioSteps) {
      if (step.bitRate > formatAudio && formatAudio > 0) continue;
      if (step.bitRate <= budgetRate / 4) {
        chosen = &step;
        break;
      }
    }
    plan.audioBitRate = std::min(chosen->bitRate, formatAudio > 0 ? formatAudio : chosen->bitRate);
    plan.monoAudio = chosen->mono;
  }
  int64_t videoRate = static_cast<int64_t>(budgetRate) - plan.audioBitRate;
  if (ceiling > 0) videoRate = std::min(videoRate, ceiling);

  // The largest picture that still gets enough bits per pixel; a format
  // that shapes the picture itself cannot be stepped.
  const bool steppable = format.reshapes != "-vf" && format.reshapes != "-filter:v";
  const double acceptable = kAcceptableBitsPerPixel * encoder.bitsFactor;
  const Picture* picture = &steps.front();
  if (steppable) {
    for (const Picture& step : steps) {
      picture = &step;
      if (videoRate >= acceptable * step.pixelsPerSecond()) break;
    }
  }
  const double lowest = acceptable * kLowestShare * picture->pixelsPerSecond();
  if (videoRate < lowest) {
    plan.kind = SizePlan::Kind::Refused;
    plan.refusal = "Can't fit " + LengthText(seconds) + " into " + ByteSizeText(device.maxBytes) +
                   ": the picture would get under " + std::to_string(static_cast<int64_t>(std::ceil(lowest / 1000))) +
                   " kbit/s. Try a larger limit.";
    return plan;
  }
  plan.kind = SizePlan::Kind::Sized;
  plan.traits = picture->traits;
  plan.traits.surround = false;
  plan.videoBitRate = videoRate;
  plan.twoPass = encoder.passes != Passes::None;
  plan.pictureWidth = picture->width;
  plan.pictureHeight = picture->height;
  plan.frameRate = picture->frameRate;
  return plan;
}

std::optional<SizePlan> ShrunkPlan(const SizePlan& plan, bool wasCopy, int64_t outputBytes, double seconds,
                                   const TemplateOptions& format, const platform::StreamInfo* video) {
  if (seconds <= 0 || outputBytes <= 0) return std::nullopt;
  const int64_t limit = plan.traits.maxBytes;
  const bool sized = plan.kind == SizePlan::Kind::Sized && !wasCopy;
  const bool audio = format.audio && !format.audioEncoder.empty();
  const int64_t audioRate = sized ? plan.audioBitRate : audio ? BitRate(format.audioRate).value_or(128000) : 0;
  const Picture picture = PictureFor(video, plan.traits);
  const int64_t budget = StreamBudget(limit, seconds, format.muxer, picture.frameRate, audioRate > 0);
  const double containerBytes = limit * (1 - kAimMargin) - budget;
  const double targetVideo = budget * 8 / seconds - audioRate;
  const double actualVideo = (outputBytes - containerBytes) * 8 / seconds - audioRate;
  if (targetVideo <= 0 || actualVideo <= 0) return std::nullopt;
  SizePlan smaller = plan;
  smaller.kind = SizePlan::Kind::Sized;
  smaller.audioBitRate = audioRate;
  // The aim was off by actual/target; a further 2 % keeps the next aim
  // from landing on the line.
  double rate = sized ? plan.videoBitRate * targetVideo / actualVideo : targetVideo;
  rate *= 0.98;
  if (const int64_t ceiling = BitRate(format.videoRate).value_or(0); ceiling > 0)
    rate = std::min<double>(rate, ceiling);
  const double lowest =
      kAcceptableBitsPerPixel * EncoderFor(format.videoEncoder).bitsFactor * kLowestShare * picture.pixelsPerSecond();
  if (rate < lowest) return std::nullopt;
  smaller.videoBitRate = static_cast<int64_t>(rate);
  smaller.twoPass = EncoderFor(format.videoEncoder).passes != Passes::None;
  smaller.pictureWidth = picture.width;
  smaller.pictureHeight = picture.height;
  smaller.frameRate = picture.frameRate;
  return smaller;
}

std::string OverLimitReason(int64_t size, int64_t limit) {
  return "The converted file is " + ByteSizeText(size) + ", over the " + ByteSizeText(limit) + " limit";
}

std::vector<std::string> SizedArguments(std::vector<std::string> argv, const std::string& outputArgument,
                                        const SizePlan& plan, int pass, const std::string& logPrefix) {
  auto outputAt = [&] {
    auto found = std::find(argv.rbegin(), argv.rend(), outputArgument);
    size_t at = found == argv.rend() ? argv.size() : static_cast<size_t>(argv.rend() - found - 1);
    // Output options go before the muxer's name, which stays next to the file.
    return at >= 2 && argv[at - 2] == "-f" ? at - 2 : at;
  };
  const TemplateOptions options = ReadTemplateOptions(argv);
  const Encoder encoder = EncoderFor(options.videoEncoder);

  // An average rate replaces the quality target; the ceiling stays.
  for (const char* quality : {"-crf", "-qp", "-q:v", "-qscale:v", "-cq"}) RemoveOption(argv, quality);
  SetOption(argv, "-b:v", Kilobits(plan.videoBitRate), outputAt());
  if (plan.audioBitRate > 0) SetOption(argv, "-b:a", Kilobits(plan.audioBitRate), outputAt());
  if (plan.monoAudio) SetOption(argv, "-ac", "1", outputAt());

  if (pass == 1 || pass == 2) {
    // Both passes must see the same frames, or x264 stops in the second with
    // "Error submitting video frame": left to itself ffmpeg passes frames
    // through to the first pass's null muxer, but for an MP4 it adds frames
    // to keep the picture as long as a sound that runs a little longer
    // (AAC's priming, times rounded to the millisecond in Matroska).
    argv.insert(argv.begin() + static_cast<std::ptrdiff_t>(outputAt()), {"-fps_mode:v", "cfr"});
    const std::string number = std::to_string(pass);
    if (encoder.passes == Passes::X265Params) {
      auto params = std::find(argv.begin(), argv.end(), "-x265-params");
      std::string added = "pass=" + number + ":stats=" + logPrefix + "-x265.log";
      if (params != argv.end() && params + 1 != argv.end())
        *(params + 1) += (params[1].empty() ? "" : ":") + added;
      else
        argv.insert(argv.begin() + static_cast<std::ptrdiff_t>(outputAt()), {"-x265-params", added});
    } else if (encoder.passes == Passes::Ffmpeg) {
      argv.insert(argv.begin() + static_cast<std::ptrdiff_t>(outputAt()), {"-pass", number, "-passlogfile", logPrefix});
    }
  }
  if (pass == 1) {
    // The first pass only reads the picture; nothing is written.
    size_t at = outputAt();
    argv.insert(argv.begin() + static_cast<std::ptrdiff_t>(at), {"-an", "-sn"});
    auto output = std::find(argv.rbegin(), argv.rend(), outputArgument);
    if (output != argv.rend()) {
      *output = "/dev/null";
      size_t index = static_cast<size_t>(argv.rend() - output - 1);
      if (index >= 2 && argv[index - 2] == "-f")
        argv[index - 1] = "null";
      else
        argv.insert(argv.begin() + static_cast<std::ptrdiff_t>(index), {"-f", "null"});
    }
  }
  return argv;
}
