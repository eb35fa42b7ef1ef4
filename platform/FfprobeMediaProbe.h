#pragma once

#include "platform/MediaProbe.h"

#include <string>

namespace platform {

// Runs ffprobe on the file, so a demuxer that trips over a hostile file
// crashes a child process, never Norvale. The child is started through
// GetProcessFactory() (no shell, own process group, no standard input).
class FfprobeMediaProbe : public MediaProbe {
 public:
  // ffprobePath is resolved by the caller (3rdparty/ beside the program, then
  // PATH, like the converter). A probe still running after timeoutMs has its
  // process group killed and fails.
  explicit FfprobeMediaProbe(std::string ffprobePath, int timeoutMs = 30000);

  std::optional<MediaInfo> probe(const std::string& path, std::string* error) override {
    return probe(path, error, ProbeWatch{});
  }
  std::optional<MediaInfo> probe(const std::string& path, std::string* error, const ProbeWatch& watch) override;

  // More output than any real description needs: the probe stops reading
  // and fails rather than hold it all.
  static constexpr size_t kMaxOutputBytes = 16 * 1024 * 1024;

 private:
  const std::string ffprobePath_;
  const int timeoutMs_;
};

}  // namespace platform
