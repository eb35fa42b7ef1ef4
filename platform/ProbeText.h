#pragma once

// Small pieces the two media probes (FfprobeMediaProbe, ProbeServerMediaProbe)
// share for their failures. Internal to platform/.
#include "platform/MediaInfo.h"
#include "platform/MediaProbe.h"

#include <string.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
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

// Follows a ProbeWatch while a probe waits: how long the next wait may be,
// and whether the caller gave up.
class WatchedWait {
 public:
  explicit WatchedWait(const ProbeWatch& watch) : watch_(watch), started_(std::chrono::steady_clock::now()) {}
  // The wait to make now, given the time left until the probe's own limit.
  int sliceMs(int64_t leftMs) const {
    bool watching = watch_.cancelled || (watch_.onSlow && !slowSaid_);
    return static_cast<int>(watching ? std::min<int64_t>(leftMs, kProbeWatchSliceMs) : leftMs);
  }
  // After each wait: says "slow" once when due; true when the caller gave up.
  bool cancelled() {
    if (watch_.onSlow && !slowSaid_ &&
        std::chrono::steady_clock::now() - started_ >= std::chrono::milliseconds(watch_.slowAfterMs)) {
      slowSaid_ = true;
      watch_.onSlow();
    }
    return watch_.cancelled && watch_.cancelled->load();
  }

 private:
  const ProbeWatch& watch_;
  std::chrono::steady_clock::time_point started_;
  bool slowSaid_ = false;
};

}  // namespace platform
