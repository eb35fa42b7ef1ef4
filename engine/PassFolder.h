#pragma once

#include "platform/FileSystem.h"

#include <string>

// A folder of one job's own for an encoder's first-pass statistics: made
// new (never one someone planted), readable by this user only, outside the
// output folder so two jobs at once never share their logs, and gone with
// everything in it when the job ends.
class PassFolder {
 public:
  explicit PassFolder(platform::FileSystem& files) : files_(files) {}
  ~PassFolder() { remove(); }
  PassFolder(const PassFolder&) = delete;
  PassFolder& operator=(const PassFolder&) = delete;

  // Under $TMPDIR (else /tmp). False with the system's words in *error.
  bool create(std::string* error);
  // The prefix the encoder's log files are named with; their names stay
  // free of ':' and ',' (x265 reads its parameters split at those).
  std::string logPrefix() const { return path_.empty() ? std::string() : path_ + "/pass"; }
  const std::string& path() const { return path_; }
  void remove();

 private:
  platform::FileSystem& files_;
  std::string path_;
};
