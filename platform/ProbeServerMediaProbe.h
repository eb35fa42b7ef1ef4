#pragma once

#include "platform/MediaProbe.h"
#include "platform/Mutex.h"
#include "platform/Process.h"
#include "platform/ThreadAnnotations.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

// Describes media files through norvale-probe (probe/main.cpp), a helper that
// stays running and answers one path after another: starting ffprobe costs
// more than probing a short clip, twice per job. The demuxers still run in a
// child process, so a hostile file crashes a helper, never Norvale.
//
// Thread-safe: each caller takes a helper of its own from a small pool,
// started when none is free and put back after the answer. A helper that
// crashes, answers garbage or is still silent after timeoutMs is ended (its
// whole process group) and that request fails with a reason; the next one
// gets a fresh helper.
class ProbeServerMediaProbe : public MediaProbe {
 public:
  explicit ProbeServerMediaProbe(std::string helperPath, int timeoutMs = 30000,
                                 ProcessFactory& processes = GetProcessFactory());
  ~ProbeServerMediaProbe() override;

  std::optional<MediaInfo> probe(const std::string& path, std::string* error) override {
    return probe(path, error, ProbeWatch{});
  }
  std::optional<MediaInfo> probe(const std::string& path, std::string* error, const ProbeWatch& watch) override;

  // An answer longer than any real description: the helper is taken for
  // broken rather than the answer held.
  static constexpr size_t kMaxAnswerBytes = 16 * 1024 * 1024;
  // Idle helpers kept for the next callers; one per worker is the need.
  static constexpr size_t kMaxIdleHelpers = 16;

 private:
  struct Helper;
  enum class Outcome { Answered, Gone, Failed };

  // An idle helper still running, or a new one; always a new one if fresh.
  std::unique_ptr<Helper> take(bool fresh, std::string* error);
  void putBack(std::unique_ptr<Helper> helper);
  Outcome ask(Helper& helper, const std::string& path, std::string* answer, std::string* error,
              const ProbeWatch& watch);

  const std::string helperPath_;
  const int timeoutMs_;
  ProcessFactory& processes_;
  Mutex lock_;
  std::vector<std::unique_ptr<Helper>> idle_ GUARDED_BY(lock_);
};

}  // namespace platform
