#pragma once

#include "platform/MediaInfo.h"

#include <optional>
#include <string>

namespace platform {

// Tells what a media file holds. Implementations may be called from several
// worker threads at once.
class MediaProbe {
 public:
  virtual ~MediaProbe() = default;
  // nullopt with a reason in *error (when error is given) when the file could
  // not be read as media or the probe itself failed.
  virtual std::optional<MediaInfo> probe(const std::string& path, std::string* error) = 0;
};

// Reads the JSON that `ffprobe -print_format json -show_format -show_streams`
// writes. nullopt with a reason when it is not such a document. Untrusted
// text is fine: anything unexpected is either left out or refused.
std::optional<MediaInfo> ParseProbeJson(const std::string& json, std::string* error);

}  // namespace platform
