#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class StreamType { Video, Audio, Subtitle, Data, Attachment, Unknown };

struct Ratio {
  int num = 0;
  int den = 0;
  bool operator==(const Ratio&) const = default;
};

// One stream as ffprobe describes it. Texts are ffprobe's own names
// ("h264", "yuv420p10le", "smpte2084", "5.1(side)"); an empty text or a
// nullopt means the file does not say.
struct StreamInfo {
  int index = -1;
  StreamType type = StreamType::Unknown;
  std::string codec;
  // The codec's profile as ffprobe names it ("High", "Main 10", "LC").
  std::string profile;
  // The codec's level as the stream codes it: 42 for H.264 level 4.2, 30
  // times the level for HEVC (153 for 5.1); 0 when not known (ffprobe's -99).
  int level = 0;
  std::optional<int64_t> bitRate;  // bits per second, when the container says

  // Pictures. width and height are 0 when not known.
  int width = 0;
  int height = 0;
  std::optional<Ratio> sampleAspectRatio;  // absent when unknown (ffprobe's 0:1)
  // How far a player turns the picture clockwise to show it: 0, 90, 180 or
  // 270 (the sense of the old "rotate" tag; the display matrix that newer
  // files carry counts the other way round).
  int rotation = 0;
  double frameRate = 0;    // frames per second; 0 when not known
  std::string fieldOrder;  // "progressive", "tt", "bb", "tb", "bt"
  std::string pixelFormat;
  std::string colorTransfer;
  std::string colorPrimaries;
  std::string colorSpace;

  // Sound. 0 when not known.
  int channels = 0;
  std::string channelLayout;
  int sampleRate = 0;

  std::string language;  // the language tag as written ("eng", "und")
  bool isDefault = false;
  bool attachedPicture = false;  // a cover image, not a moving picture
  // Seconds: the stream's own figure, else its DURATION tag (Matroska and
  // WebM give their streams no length but that tag).
  std::optional<double> duration;
};

struct MediaInfo {
  std::string container;  // ffprobe's format name, e.g. "mov,mp4,m4a,3gp,3g2,mj2"
  // Seconds: the container's figure, else the longest stream's.
  std::optional<double> duration;
  std::optional<int64_t> size;     // bytes
  std::optional<int64_t> bitRate;  // bits per second
  std::vector<StreamInfo> streams;

  // The first moving picture (cover images are passed over); nullptr when
  // there is none.
  const StreamInfo* firstVideo() const {
    for (const auto& s : streams)
      if (s.type == StreamType::Video && !s.attachedPicture) return &s;
    return nullptr;
  }
  bool hasAudio() const {
    for (const auto& s : streams)
      if (s.type == StreamType::Audio) return true;
    return false;
  }
};

}  // namespace platform
