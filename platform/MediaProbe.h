#pragma once

#include "platform/MediaInfo.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>

namespace platform {

// What the caller of one probe may ask while it runs: that it give up at
// once (cancelled, set from any thread), and to hear when it takes long
// (onSlow, called once on the probing thread after slowAfterMs).
struct ProbeWatch {
  const std::atomic<bool>* cancelled = nullptr;
  std::function<void()> onSlow;
  int slowAfterMs = 10000;
};

// Tells what a media file holds. Implementations may be called from several
// worker threads at once.
class MediaProbe {
 public:
  virtual ~MediaProbe() = default;
  // nullopt with a reason in *error (when error is given) when the file could
  // not be read as media or the probe itself failed.
  virtual std::optional<MediaInfo> probe(const std::string& path, std::string* error) = 0;
  // The same, watched: a probe that reads a slow or huge file can be ended
  // within a tenth of a second ("stopped" is then the reason). Probes that
  // answer at once need not watch.
  virtual std::optional<MediaInfo> probe(const std::string& path, std::string* error, const ProbeWatch& watch) {
    (void)watch;
    return probe(path, error);
  }
};

// How long a watched probe waits at most before it looks at the watch again.
inline constexpr int kProbeWatchSliceMs = 100;

// Reads the JSON that `ffprobe -print_format json -show_format -show_streams`
// writes. nullopt with a reason when it is not such a document. Untrusted
// text is fine: anything unexpected is either left out or refused.
std::optional<MediaInfo> ParseProbeJson(const std::string& json, std::string* error);

}  // namespace platform
