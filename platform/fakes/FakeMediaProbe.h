#pragma once

#include "platform/MediaProbe.h"
#include "platform/Mutex.h"
#include "platform/ThreadAnnotations.h"

#include <map>
#include <string>
#include <vector>

namespace platform {

// Answers probes from a table set up by the test and records every path
// asked about. A path missing from the table fails with "not scripted", so
// an unexpected probe shows in the job's error. Safe to call from several
// workers at once.
class FakeMediaProbe : public MediaProbe {
 public:
  struct Answer {
    std::optional<MediaInfo> info;  // nullopt: the probe fails with error
    std::string error;
  };

  void answer(const std::string& path, MediaInfo info) {
    MutexLock lock(mutex_);
    answers_[path] = Answer{std::move(info), {}};
  }
  void fail(const std::string& path, std::string error) {
    MutexLock lock(mutex_);
    answers_[path] = Answer{std::nullopt, std::move(error)};
  }

  std::optional<MediaInfo> probe(const std::string& path, std::string* error) override {
    MutexLock lock(mutex_);
    asked_.push_back(path);
    auto it = answers_.find(path);
    Answer a = it == answers_.end() ? Answer{std::nullopt, "not scripted: " + path} : it->second;
    if (!a.info && error) *error = a.error;
    return a.info;
  }

  std::vector<std::string> asked() const {
    MutexLock lock(mutex_);
    return asked_;
  }

 private:
  mutable Mutex mutex_;
  std::map<std::string, Answer> answers_ GUARDED_BY(mutex_);
  std::vector<std::string> asked_ GUARDED_BY(mutex_);
};

}  // namespace platform
