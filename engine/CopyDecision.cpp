/*
 * Picks between copying a probed source's streams into the target container and encoding them.
 * ConverterArguments always builds the encode arguments first and falls back to them unless
 * CopyArguments answers a copy. CopyArguments reads the template's options, takes the streams the
 * conversion plan maps, then runs VideoMismatch, AudioMismatch and MuxerTakes in turn; the first
 * reason found goes to whyNot. The static tables translate encoder names into the codec names a
 * probe reports and list which codecs each muxer accepts.
 */
#include "engine/CopyDecision.h"

#include "core/CommandLine.h"
#include "engine/ConverterCommand.h"
#include "engine/TemplateOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>

namespace {

// Turns the template's video encoder into the codec name a probed stream carries. An encoder not
// listed gives an empty string, which VideoMismatch turns into a reason to encode.
std::string VideoCodecOf(const std::string& encoder) {
  static const std::map<std::string, std::string> codecs = {{"libx264", "h264"},   {"h264", "h264"},
                                                            {"libx265", "hevc"},   {"hevc", "hevc"},
                                                            {"libvpx-vp9", "vp9"}, {"vp9", "vp9"}};
  auto it = codecs.find(encoder);
  return it == codecs.end() ? std::string() : it->second;
}

// Same translation for sound: both the native and the library encoder of a codec map to one name,
// so "libopus" and "opus" both ask for an "opus" stream.
std::string AudioCodecOf(const std::string& encoder) {
  static const std::map<std::string, std::string> codecs = {
      {"aac", "aac"},        {"libfdk_aac", "aac"}, {"libopus", "opus"}, {"opus", "opus"},
      {"libmp3lame", "mp3"}, {"mp3", "mp3"},        {"ac3", "ac3"}};
  auto it = codecs.find(encoder);
  return it == codecs.end() ? std::string() : it->second;
}

// The codecs each muxer takes as they are; a muxer not named here is encoded.
bool MuxerTakes(const std::string& muxer, const std::string& codec) {
  // A muxer missing from the table, or a codec missing from its set, answers false, so the copy is
  // refused.
  static const std::map<std::string, std::set<std::string>> muxers = {
      {"mp4", {"h264", "hevc", "aac", "mp3", "ac3"}},
      {"mov", {"h264", "hevc", "aac", "mp3", "ac3"}},
      {"ipod", {"h264", "aac"}},
      {"3gp", {"h264", "aac"}},
      {"webm", {"vp9", "opus"}},
      {"matroska", {"h264", "hevc", "vp9", "aac", "opus", "mp3", "ac3"}},
      {"mp3", {"mp3"}}};
  auto it = muxers.find(muxer);
  return it != muxers.end() && it->second.count(codec) > 0;
}

// The profiles a decoder for the template's profile plays. Constrained
// Baseline is what every H.264 decoder takes; plain Baseline has tools that
// Main and High decoders lack.
bool ProfileFits(const std::string& codec, const std::string& wanted, const std::string& source) {
  // A template without -profile:v accepts any source profile.
  if (wanted.empty()) return true;
  std::string have = LowerAscii(source);
  static const std::map<std::string, std::set<std::string>> h264 = {{"baseline", {"constrained baseline", "baseline"}},
                                                                    {"main", {"constrained baseline", "main"}},
                                                                    {"high", {"constrained baseline", "main", "high"}}};
  static const std::map<std::string, std::set<std::string>> hevc = {{"main", {"main"}},
                                                                    {"main10", {"main", "main 10"}}};
  // Any codec other than h264 takes the HEVC table. VP9 returns before the lookup: wanted "0"
  // needs the lowercased source profile to read exactly "profile 0".
  const auto& table = codec == "h264" ? h264 : hevc;
  if (codec == "vp9") return have == "profile " + wanted;
  auto it = table.find(wanted);
  return it != table.end() && it->second.count(have) > 0;
}

// The level as ffprobe counts it (H.264: 10 × level; HEVC: 30 × level) from
// "4.2", "42", "5" or "51" as x264, x265 and ffmpeg take them; 0 when the
// text is not a level.
int LevelNumber(const std::string& codec, const std::string& text) {
  double level = 0;
  if (!ParseFiniteReal(text, level) || level <= 0) return 0;
  // Worked examples: "42" becomes 4.2, giving 42 for H.264; "5.1" for HEVC gives 5.1 × 30 = 153;
  // "5" for HEVC gives 150.
  if (level >= 10) level /= 10;  // "42" is 4.2
  return static_cast<int>(std::lround(level * (codec == "hevc" ? 30 : 10)));
}

bool Interlaced(const std::string& fieldOrder) {
  return fieldOrder == "tt" || fieldOrder == "bb" || fieldOrder == "tb" || fieldOrder == "bt";
}

bool TenBitOrMore(const std::string& pixelFormat) {
  // Matches any format whose name contains "10" or "12", such as "yuv420p10le".
  return pixelFormat.find("10") != std::string::npos || pixelFormat.find("12") != std::string::npos;
}

// "16:9" gives 16/9 ≈ 1.778. A missing colon or a zero or negative part returns false, and the
// caller then skips the aspect check.
bool ParseShape(const std::string& text, double& shape) {
  size_t colon = text.find(':');
  int num = 0;
  int den = 0;
  if (colon == std::string::npos || !ParseWholeInt(text.substr(0, colon), num) ||
      !ParseWholeInt(text.substr(colon + 1), den) || num <= 0 || den <= 0)
    return false;
  shape = static_cast<double>(num) / den;
  return true;
}

std::string Size(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// Why the picture must be encoded; empty when it fits.
std::string VideoMismatch(const platform::StreamInfo& v, const TemplateOptions& wanted, const DeviceTraits& traits,
                          std::optional<int64_t> containerRate) {
  std::string codec = VideoCodecOf(wanted.videoEncoder);
  if (codec.empty()) return "the format's video encoder " + wanted.videoEncoder + " is not one Norvale copies";
  if (v.codec != codec) return "video is " + v.codec + ", the format wants " + codec;
  if (!ProfileFits(codec, wanted.profile, v.profile))
    return "video profile " + (v.profile.empty() ? "unknown" : v.profile) + " is not within " + wanted.profile;
  // For HEVC, x265's level-idc is preferred when the template gives it; otherwise -level:v is
  // used.
  const std::string& levelText = codec == "hevc" && !wanted.levelIdc.empty() ? wanted.levelIdc : wanted.level;
  if (!levelText.empty()) {
    int limit = LevelNumber(codec, levelText);
    if (limit == 0) return "the format's level " + levelText + " is not understood";
    // A source whose level is unknown (0 or less) is refused, just like one above the limit.
    if (v.level <= 0 || v.level > limit)
      return "video level " + (v.level > 0 ? std::to_string(v.level) : std::string("unknown")) + " is above " +
             std::to_string(limit);
  }
  if (v.pixelFormat != wanted.pixelFormat)
    return "pixel format " + (v.pixelFormat.empty() ? "unknown" : v.pixelFormat) + " is not " + wanted.pixelFormat;
  if (Interlaced(v.fieldOrder)) return "video is interlaced";
  if (!TenBitOrMore(wanted.pixelFormat) && (v.colorTransfer == "smpte2084" || v.colorTransfer == "arib-std-b67"))
    return "HDR video (" + v.colorTransfer + ") for an 8-bit format";
  if (v.sampleAspectRatio && v.sampleAspectRatio->num != v.sampleAspectRatio->den) return "pixels are not square";
  if (v.width <= 0 || v.height <= 0) return "picture size unknown";
  int shownWidth = v.width;
  int shownHeight = v.height;
  // Width and height are compared as the picture is shown. A 1920x1080 stream with rotation 90
  // counts as 1080x1920.
  if (v.rotation == 90 || v.rotation == 270) std::swap(shownWidth, shownHeight);
  if (traits.boxWidth > 0 && traits.boxHeight > 0) {
    int boxWidth = traits.boxWidth;
    int boxHeight = traits.boxHeight;
    // The box is turned upright only on a portrait device, for a picture taller than wide, and
    // when the box is wider than tall: box 1920x1080 against a 1080x1920 picture becomes
    // 1080x1920.
    if (traits.portrait && shownHeight > shownWidth && boxWidth > boxHeight) std::swap(boxWidth, boxHeight);
    if (shownWidth > boxWidth || shownHeight > boxHeight)
      return "picture " + Size(shownWidth, shownHeight) + " is larger than " + Size(boxWidth, boxHeight);
  }
  double shape = 0;
  // The tolerance is 1% of the target shape. For 16:9 that is about 0.0178, so 1920x1088 (1.765,
  // off by 0.013) still passes.
  if (ParseShape(traits.aspect, shape) &&
      std::fabs(static_cast<double>(shownWidth) / shownHeight - shape) > 0.01 * shape)
    return "picture " + Size(shownWidth, shownHeight) + " is not " + traits.aspect;
  // The same margin as the plan's cap, so a 29.97 source on fps=30 is kept.
  if (traits.maxFrameRate > 0 && (v.frameRate <= 0 || v.frameRate > traits.maxFrameRate + 0.01))
    return "frame rate " + (v.frameRate > 0 ? std::to_string(v.frameRate) : std::string("unknown")) + " is above " +
           std::to_string(static_cast<int>(traits.maxFrameRate));
  if (!wanted.videoRate.empty()) {
    std::optional<int64_t> limit = BitRate(wanted.videoRate);
    // The whole file's rate is an upper bound when the stream's is not known.
    std::optional<int64_t> rate = v.bitRate ? v.bitRate : containerRate;
    if (!limit) return "the format's bit rate " + wanted.videoRate + " is not understood";
    // A stream with no bit rate of its own and no container rate is refused, because it cannot be
    // shown to be within the limit.
    if (!rate || *rate > *limit)
      return "video bit rate " + (rate ? std::to_string(*rate) : std::string("unknown")) + " is above " +
             std::to_string(*limit);
  }
  return {};
}

// Why the sound must be encoded; empty when it fits.
std::string AudioMismatch(const platform::StreamInfo& a, const TemplateOptions& wanted, const DeviceTraits& traits,
                          std::optional<int64_t> containerRate) {
  std::string codec = AudioCodecOf(wanted.audioEncoder);
  if (codec.empty()) return "the format's audio encoder " + wanted.audioEncoder + " is not one Norvale copies";
  if (a.codec != codec) return "audio is " + a.codec + ", the format wants " + codec;
  // HE-AAC is beyond older players; the format's encoder writes LC.
  if (codec == "aac" && !a.profile.empty() && a.profile != "LC") return "AAC profile " + a.profile + " is not LC";
  // Unknown channel counts are refused. A wanted.channels of 0 sets no ceiling.
  if (a.channels <= 0 || (wanted.channels > 0 && a.channels > wanted.channels))
    return std::to_string(a.channels) + " audio channels, the format takes " + std::to_string(wanted.channels);
  // The template's -ar needs an exact match. Without it, the sample rate must appear in the
  // device's list, and an empty list matches nothing.
  bool rateFits = wanted.sampleRate > 0 ? a.sampleRate == wanted.sampleRate
                                        : std::find(traits.audioRates.begin(), traits.audioRates.end(), a.sampleRate) !=
                                              traits.audioRates.end();
  if (!rateFits) return "sample rate " + std::to_string(a.sampleRate) + " is not one the device plays";
  if (!wanted.video && !wanted.audioRate.empty()) {
    std::optional<int64_t> limit = BitRate(wanted.audioRate);
    std::optional<int64_t> rate = a.bitRate ? a.bitRate : containerRate;
    // Allows 5% over the user's pick: a 128k ceiling accepts up to 134400 bit/s. This check
    // applies only to formats without video.
    if (!limit || !rate || *rate > *limit * 21 / 20)
      return "audio bit rate " + (rate ? std::to_string(*rate) : std::string("unknown")) + " is above " +
             wanted.audioRate;
  }
  return {};
}

// The values of the plan's "-map" options.
std::vector<std::string> MapValues(const std::vector<std::string>& maps) {
  std::vector<std::string> values;
  // Stopping at i + 1 keeps a trailing "-map" that has no value from reading past the end.
  for (size_t i = 0; i + 1 < maps.size(); ++i)
    if (maps[i] == "-map") values.push_back(maps[i + 1]);
  return values;
}

// The plan's first map of a sound ("0:a:N", the main one) gives the stream it
// chose.
const platform::StreamInfo* MappedAudio(const platform::MediaInfo& source, const std::vector<std::string>& values) {
  for (const std::string& map : values) {
    int n = -1;
    // Only the first map of the form "0:a:N" with a whole N counts. If N is beyond the source's
    // number of sounds, the result is null rather than some later map.
    if (map.rfind("0:a:", 0) != 0 || !ParseWholeInt(map.substr(4), n)) continue;
    for (const platform::StreamInfo& stream : source.streams)
      if (stream.type == platform::StreamType::Audio && n-- == 0) return &stream;
    return nullptr;
  }
  return nullptr;
}

// Which sound of the source a stream is, counting sounds only.
int AudioNumber(const platform::MediaInfo& source, const platform::StreamInfo* audio) {
  int n = 0;
  for (const platform::StreamInfo& stream : source.streams) {
    // Matches by address, so audio must point into source.streams. The count includes only sounds
    // before the match; a pointer not found gives -1.
    if (&stream == audio) return n;
    if (stream.type == platform::StreamType::Audio) ++n;
  }
  return -1;
}

}  // namespace

std::optional<std::vector<std::string>> CopyArguments(const platform::MediaInfo& source,
                                                      const std::vector<std::string>& templateArgs,
                                                      const DeviceTraits& traits, const std::string& input,
                                                      const std::string& output, std::string* whyNot) {
  // Every refusal goes through here, so whyNot holds the reason of the first failed check.
  auto encode = [&](const std::string& why) -> std::optional<std::vector<std::string>> {
    if (whyNot) *whyNot = why;
    return std::nullopt;
  };
  TemplateOptions wanted = ReadTemplateOptions(templateArgs);
  // Template filters, rates or sizes would change the picture or sound, which a stream copy cannot
  // do.
  if (!wanted.reshapes.empty()) return encode("the format sets " + wanted.reshapes + " itself");
  if (wanted.muxer.empty()) return encode("the format names no muxer (-f)");

  ConversionPlan plan = MakeConversionPlan(&source, traits);
  std::vector<std::string> mapped = MapValues(plan.maps);
  // Subtitles the plan keeps are converted to the container's kind, and a
  // picture it makes up comes from a second input: neither is a copy.
  for (const std::string& map : mapped) {
    // "0:s" maps subtitles, which are converted. Any map not taken from input 0 is a stream the
    // plan makes up.
    if (map.rfind("0:s", 0) == 0) return encode("subtitles are converted");
    if (map.rfind("0:", 0) != 0) return encode("the plan adds a stream of its own");
  }
  // Video is the source's first picture when the template keeps video. Audio is whichever sound
  // the plan mapped, which may not be the first one.
  const platform::StreamInfo* video = wanted.video ? source.firstVideo() : nullptr;
  const platform::StreamInfo* audio = wanted.audio ? MappedAudio(source, mapped) : nullptr;
  // A video format without a picture to copy gets what the plan makes of a
  // sound alone.
  if (wanted.video && !video) return encode("the source has no picture");
  if (!video && !audio) return encode("nothing to copy");

  if (video) {
    std::string why = VideoMismatch(*video, wanted, traits, source.bitRate);
    // The stream checks run first; the muxer is asked only about a stream that fits otherwise.
    if (why.empty() && !MuxerTakes(wanted.muxer, video->codec)) why = wanted.muxer + " does not take " + video->codec;
    if (!why.empty()) return encode(why);
  }
  if (audio) {
    std::string why = AudioMismatch(*audio, wanted, traits, source.bitRate);
    if (why.empty() && !MuxerTakes(wanted.muxer, audio->codec)) why = wanted.muxer + " does not take " + audio->codec;
    if (!why.empty()) return encode(why);
  }

  std::vector<std::string> args = {"-hide_banner", "-nostdin", "-y", "-i", "file:" + input};
  // Built even without a sound, but it is inserted only when audio is non-null, so a -1 index
  // never reaches the arguments.
  std::string audioMap = "0:a:" + std::to_string(AudioNumber(source, audio));
  // ffmpeg's uppercase V selects video that is not an attached picture, so cover art is not taken
  // as the picture.
  if (video) args.insert(args.end(), {"-map", "0:V:0"});
  if (audio) args.insert(args.end(), {"-map", audioMap});
  args.insert(args.end(), {"-c", "copy"});
  bool isoFile = wanted.muxer == "mp4" || wanted.muxer == "mov";
  // Apple players refuse HEVC tagged hev1, ffmpeg's default for a copy.
  if (video && video->codec == "hevc" && isoFile) args.insert(args.end(), {"-tag:v", "hvc1"});
  // +faststart moves the index to the front of the file for the ISO-family muxers.
  if (isoFile || wanted.muxer == "ipod" || wanted.muxer == "3gp") args.insert(args.end(), {"-movflags", "+faststart"});
  // The "file:" prefix keeps ffmpeg from reading an output name as a protocol.
  args.insert(args.end(), {"-f", wanted.muxer, "file:" + output});
  return args;
}

std::optional<std::vector<std::string>> ConverterArguments(const std::string& converter, const std::string& cmd,
                                                           const platform::MediaInfo* source,
                                                           const DeviceTraits& traits, const ConversionPlan& plan,
                                                           const std::string& input, const std::string& output,
                                                           bool* copied, std::string* whyEncoded) {
  *copied = false;
  // The encode arguments are built first and returned unchanged whenever a copy is not possible:
  // no probe, a template that cannot be split, no converter, or a refusal.
  auto built = BuildConverterArguments(converter, cmd, input, output, plan);
  auto split = source ? SplitArguments(cmd) : std::nullopt;
  if (!built || !split || converter.empty()) return built;
  auto copy = CopyArguments(*source, *split, traits, input, output, whyEncoded);
  if (!copy) return built;
  // CopyArguments answers without the program, so the converter is put in front here. Only this
  // path sets *copied.
  copy->insert(copy->begin(), converter);
  *copied = true;
  return copy;
}
