#include "engine/ConversionPlan.h"

#include "engine/TemplateOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

// "1920x1080" → 1920, 1080.
bool ParseSize(const std::string& text, int& width, int& height) {
  size_t x = text.find('x');
  return x != std::string::npos && ParseWholeInt(text.substr(0, x), width) &&
         ParseWholeInt(text.substr(x + 1), height) && width > 0 && height > 0;
}

// "16:9" → 16, 9.
bool ParseRatio(const std::string& text, int& num, int& den) {
  size_t colon = text.find(':');
  return colon != std::string::npos && ParseWholeInt(text.substr(0, colon), num) &&
         ParseWholeInt(text.substr(colon + 1), den) && num > 0 && den > 0;
}

bool IsHdr(const std::string& transfer) { return transfer == "smpte2084" || transfer == "arib-std-b67"; }

// Subtitles as text, which MP4 (mov_text), WebM (webvtt) and Matroska take;
// pictures (DVD, Blu-ray, DVB) they do not.
bool IsTextSubtitle(const std::string& codec) {
  return codec == "subrip" || codec == "srt" || codec == "ass" || codec == "ssa" || codec == "mov_text" ||
         codec == "webvtt" || codec == "text";
}

bool Interlaced(const std::string& fieldOrder) {
  return fieldOrder == "tt" || fieldOrder == "bb" || fieldOrder == "tb" || fieldOrder == "bt";
}

std::string Number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f", value);
  std::string text = buffer;
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

int EvenAtLeastTwo(double value) { return std::max(2, static_cast<int>(value) / 2 * 2); }

// The box the picture is fitted into: the chosen one, turned upright for a
// portrait picture on a device that shows portrait, and never larger than
// the picture itself (padded to the frame shape where there is one), so a
// small source is never blown up.
// The picture as it is shown: square pixels, turned upright (the converter
// turns it before any filter runs). False when the probe gave no size.
bool ShownPicture(const platform::StreamInfo* video, double& pictureWidth, double& pictureHeight) {
  if (!video || video->width <= 0 || video->height <= 0) return false;
  pictureWidth = video->width;
  if (video->sampleAspectRatio && video->sampleAspectRatio->num > 0 && video->sampleAspectRatio->den > 0)
    pictureWidth = pictureWidth * video->sampleAspectRatio->num / video->sampleAspectRatio->den;
  pictureHeight = video->height;
  if (video->rotation == 90 || video->rotation == 270) std::swap(pictureWidth, pictureHeight);
  return true;
}

// The largest frame of the shape num:den inside width x height (both even):
// the side that limits it is kept whole, the other is the nearest even
// size, so a picture that fills one side keeps it (a portrait clip's height
// on a TV).
void ShapedFrame(int num, int den, int& width, int& height) {
  auto nearestEven = [](double value, int most) {
    return std::clamp(2 * static_cast<int>(std::lround(value / 2)), 2, most);
  };
  if (static_cast<double>(width) * den <= static_cast<double>(height) * num)
    height = nearestEven(static_cast<double>(width) * den / num, height);
  else
    width = nearestEven(static_cast<double>(height) * num / den, width);
}

void FitBox(const platform::StreamInfo* video, const DeviceTraits& device, int& width, int& height) {
  width = device.boxWidth;
  height = device.boxHeight;
  double pictureWidth = 0;
  double pictureHeight = 0;
  if (!ShownPicture(video, pictureWidth, pictureHeight)) return;
  if (device.portrait && pictureHeight > pictureWidth && width > height) std::swap(width, height);
  int num = 0;
  int den = 0;
  if (ParseRatio(device.aspect, num, den)) {
    double shape = static_cast<double>(num) / den;
    if (pictureWidth / pictureHeight < shape)
      pictureWidth = pictureHeight * shape;
    else
      pictureHeight = pictureWidth / shape;
  }
  width = std::min(width, EvenAtLeastTwo(pictureWidth + 0.5));
  height = std::min(height, EvenAtLeastTwo(pictureHeight + 0.5));
}

}  // namespace

std::optional<DeviceTraits> ParseDeviceTraits(const std::string& text, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<DeviceTraits> {
    if (error) *error = why;
    return std::nullopt;
  };
  DeviceTraits traits;
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    size_t eq = word.find('=');
    std::string name = word.substr(0, eq);
    std::string value = eq == std::string::npos ? std::string() : word.substr(eq + 1);
    if (name == "portrait") {
      traits.portrait = true;
    } else if (name == "box") {
      if (!ParseSize(value, traits.boxWidth, traits.boxHeight)) return fail("box is not WIDTHxHEIGHT: " + value);
    } else if (name == "aspect") {
      int num = 0;
      int den = 0;
      if (!ParseRatio(value, num, den)) return fail("aspect is not W:H: " + value);
      traits.aspect = value;
    } else if (name == "max-size") {
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), traits.maxBytes);
      if (ec != std::errc() || end != value.data() + value.size() || traits.maxBytes <= 0)
        return fail("max-size is not a number of bytes: " + value);
    } else if (name == "hdr") {
      traits.hdr = true;
    } else if (name == "surround") {
      traits.surround = true;
    } else if (name == "dvd") {
      traits.dvd = true;
    } else if (name == "needs-video") {
      traits.needsVideo = true;
    } else if (name == "subtitles") {
      if (value.empty()) return fail("subtitles names no codec");
      traits.subtitles = value;
    } else if (name == "fps") {
      int fps = 0;
      if (!ParseWholeInt(value, fps) || fps <= 0) return fail("fps is not a whole number above 0: " + value);
      traits.maxFrameRate = fps;
    } else if (name == "audio-rates") {
      std::vector<int> rates;
      std::istringstream list(value);
      std::string item;
      while (std::getline(list, item, ',')) {
        int rate = 0;
        if (!ParseWholeInt(item, rate) || rate <= 0) return fail("audio-rates holds a bad rate: " + item);
        rates.push_back(rate);
      }
      if (rates.empty()) return fail("audio-rates is empty");
      std::sort(rates.begin(), rates.end());
      traits.audioRates = rates;
    }
  }
  return traits;
}

void PlannedPictureSize(const platform::StreamInfo* video, const DeviceTraits& device, int& width, int& height) {
  width = 0;
  height = 0;
  if (device.boxWidth > 0 && device.boxHeight > 0) {
    FitBox(video, device, width, height);
    double pictureWidth = 0;
    double pictureHeight = 0;
    int num = 0;
    int den = 0;
    // A shaped frame is encoded whole, bars and all.
    if (ParseRatio(device.aspect, num, den)) {
      ShapedFrame(num, den, width, height);
      return;
    }
    // FitBox bounds each side on its own; the picture keeps its shape inside.
    if (ShownPicture(video, pictureWidth, pictureHeight)) {
      double scale = std::min(width / pictureWidth, height / pictureHeight);
      width = EvenAtLeastTwo(pictureWidth * scale + 0.5);
      height = EvenAtLeastTwo(pictureHeight * scale + 0.5);
    }
    return;
  }
  double pictureWidth = 0;
  double pictureHeight = 0;
  if (!ShownPicture(video, pictureWidth, pictureHeight)) return;
  width = EvenAtLeastTwo(pictureWidth + 0.5);
  height = EvenAtLeastTwo(pictureHeight + 0.5);
}

int ChooseSampleRate(int sourceRate, const std::vector<int>& deviceRates) {
  if (deviceRates.empty() || sourceRate <= 0) return sourceRate;
  if (std::find(deviceRates.begin(), deviceRates.end(), sourceRate) != deviceRates.end()) return sourceRate;
  int best = 0;
  for (int rate : deviceRates)
    if (rate >= sourceRate && (best == 0 || rate < best)) best = rate;
  return best != 0 ? best : *std::max_element(deviceRates.begin(), deviceRates.end());
}

ConversionPlan MakeConversionPlan(const platform::MediaInfo* source, const DeviceTraits& device) {
  ConversionPlan plan;
  const platform::StreamInfo* video = source ? source->firstVideo() : nullptr;

  std::vector<std::string> chain;
  // Only frames flagged interlaced are touched, so a mixed source keeps its
  // progressive parts as they are.
  if (video && Interlaced(video->fieldOrder)) chain.push_back("bwdif=mode=send_frame:deint=interlaced");
  // The fps filter drops frames by their time stamps, so picture and sound
  // stay together; applied only above the cap (a slower source is left as
  // it is rather than made up with repeated frames).
  if (video && device.maxFrameRate > 0 && video->frameRate > device.maxFrameRate + 0.01)
    chain.push_back("fps=" + Number(device.maxFrameRate));
  // HDR shown on a screen that expects SDR looks washed out: map it down to
  // BT.709 unless the device shows HDR itself.
  const bool toneMap = video && IsHdr(video->colorTransfer) && !device.hdr;
  if (toneMap) {
    chain.push_back(
        "zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=hable:desat=0,"
        "zscale=t=bt709:m=bt709:r=tv,format=yuv420p");
  }
  // Square pixels first: DVD and HDV pictures would otherwise come out
  // stretched.
  chain.push_back("scale=w=trunc(iw*sar/2)*2:h=ih,setsar=1");
  std::string dvdTarget;
  if (device.dvd) {
    // A disc has one of two fixed pictures; the source's own rate picks it,
    // so a 25 fps film is not turned into 29.97 (juddering, and out of step
    // with its sound), and the chosen size decides only for other rates.
    bool pal = device.boxHeight == 576;
    if (video && video->frameRate > 0) {
      double rate = video->frameRate;
      if (std::fabs(rate - 25) < 0.1 || std::fabs(rate - 50) < 0.1)
        pal = true;
      else if (rate > 23 && rate < 61)
        pal = false;
    }
    dvdTarget = pal ? "pal-dvd" : "ntsc-dvd";
    chain.push_back(pal ? "fps=25" : "fps=30000/1001");
    int num = 16;
    int den = 9;
    ParseRatio(device.aspect, num, den);
    // Padded to the disc's display shape, then stored anamorphic at the
    // disc's exact size (-aspect in the command tells players the shape).
    chain.push_back("pad=aspect=" + std::to_string(num) + "/" + std::to_string(den) + ":x=-1:y=-1");
    chain.push_back(pal ? "scale=s=720x576,setsar=1" : "scale=s=720x480,setsar=1");
  } else if (device.boxWidth > 0 && device.boxHeight > 0) {
    int width = 0;
    int height = 0;
    FitBox(video, device, width, height);
    int num = 0;
    int den = 0;
    const bool shaped = ParseRatio(device.aspect, num, den);
    // A frame of the chosen shape: its exact size is known here, so one fit
    // and one pad make it (padding to a shape lets pad round, and needed a
    // second pad and fit after the first pair).
    if (shaped) ShapedFrame(num, den, width, height);
    chain.push_back("scale=s=" + std::to_string(width) + "x" + std::to_string(height) +
                    ":force_original_aspect_ratio=decrease:force_divisible_by=2,setsar=1");
    if (shaped) chain.push_back("pad=" + std::to_string(width) + ":" + std::to_string(height) + ":-1:-1");
  }
  for (size_t i = 0; i < chain.size(); ++i) plan.videoFilters += (i ? "," : "") + chain[i];

  // -target is an output option: it goes after every input, the black
  // picture's included.
  auto addTarget = [&] {
    if (!dvdTarget.empty()) plan.maps.insert(plan.maps.end(), {"-target", dvdTarget});
  };
  if (!source) {
    plan.maps = {"-map", "0:V:0?", "-map", "0:a:0?"};
    addTarget();
    return plan;
  }
  if (video) {
    // The moving picture only: a cover image is no video to the device.
    plan.maps.insert(plan.maps.end(), {"-map", "0:V:0"});
  } else if (device.needsVideo && source->hasAudio()) {
    // A player that needs a picture gets a black one as long as the sound.
    std::string size = device.boxWidth > 0 ? std::to_string(device.boxWidth) + "x" + std::to_string(device.boxHeight)
                                           : std::string("640x480");
    plan.maps.insert(plan.maps.end(),
                     {"-f", "lavfi", "-i", "color=c=black:s=" + size + ":r=25", "-map", "1:v", "-shortest"});
  }
  if (toneMap) {
    plan.maps.insert(plan.maps.end(), {"-color_primaries", "bt709", "-color_trc", "bt709", "-colorspace", "bt709"});
  }

  // The main sound: the track marked default, else the first.
  int audioIndex = -1;
  int chosen = -1;
  const platform::StreamInfo* audio = nullptr;
  for (const platform::StreamInfo& stream : source->streams) {
    if (stream.type != platform::StreamType::Audio) continue;
    ++audioIndex;
    if (chosen < 0 || (stream.isDefault && !audio->isDefault)) {
      chosen = audioIndex;
      audio = &stream;
    }
  }
  if (audio) {
    std::string track = "0:a:" + std::to_string(chosen);
    plan.maps.insert(plan.maps.end(), {"-map", track});
    int rate = ChooseSampleRate(audio->sampleRate, device.audioRates);
    if (audio->sampleRate > 0 && rate != audio->sampleRate) plan.audioOptions = {"-ar", std::to_string(rate)};
    // Surround kept beside the stereo track for the home-cinema receiver, as
    // AC-3 (or as it is, when it already is AC-3 or E-AC-3).
    if (device.surround && audio->channels > 2) {
      plan.maps.insert(plan.maps.end(), {"-map", track});
      if (audio->codec == "ac3" || audio->codec == "eac3") {
        plan.audioOptions.insert(plan.audioOptions.end(), {"-c:a:1", "copy"});
      } else {
        plan.audioOptions.insert(plan.audioOptions.end(),
                                 {"-c:a:1", "ac3", "-b:a:1", "448k", "-ac:a:1", "6", "-ar:a:1", "48000"});
      }
      plan.audioOptions.insert(plan.audioOptions.end(), {"-disposition:a:0", "default", "-disposition:a:1", "0"});
    }
  }

  // Text subtitles stay as tracks the player can switch on, with their
  // language; pictures cannot go into these formats.
  int subtitleIndex = -1;
  bool keptSubtitles = false;
  for (const platform::StreamInfo& stream : source->streams) {
    if (stream.type != platform::StreamType::Subtitle) continue;
    ++subtitleIndex;
    if (device.subtitles.empty() || !IsTextSubtitle(stream.codec)) {
      plan.subtitlesLeftOut = true;
      continue;
    }
    plan.maps.insert(plan.maps.end(), {"-map", "0:s:" + std::to_string(subtitleIndex)});
    keptSubtitles = true;
  }
  if (keptSubtitles) plan.maps.insert(plan.maps.end(), {"-c:s", device.subtitles});
  addTarget();
  return plan;
}
