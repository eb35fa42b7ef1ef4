#pragma once

// Small pieces the two media probes (FfprobeMediaProbe, ProbeServerMediaProbe)
// share for their failures. Internal to platform/.
#include "platform/MediaInfo.h"

#include <string.h>

#include <optional>
#include <string>

namespace platform {

// Sets *error (when given) and answers "no description".
inline std::optional<MediaInfo> ProbeFailure(std::string* error, const std::string& why) {
  if (error) *error = why;
  return std::nullopt;
}

// A time limit as a reason shows it: "30 s", "250 ms".
inline std::string LimitText(int ms) {
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// "SIGSEGV"; empty for a number the system has no name for.
inline std::string SignalName(int signal) {
  const char* name = ::sigabbrev_np(signal);
  return name ? std::string("SIG") + name : std::string();
}

}  // namespace platform
