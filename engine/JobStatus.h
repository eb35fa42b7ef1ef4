#pragma once

#include <string>

// The final status of a job that put its output in place. "Done" may carry a
// note in brackets ("Done (copied, no quality lost)"); every such row counts
// as converted.
inline constexpr const char* kCopiedStatus = "Done (copied, no quality lost)";
inline constexpr const char* kSubtitlesLeftOutStatus = "Done (subtitles not kept)";
// --resume: an earlier run's output is in place, nothing was converted.
inline constexpr const char* kAlreadyConvertedStatus = "Done (already converted)";

// The final status of a job that succeeded, with what the user should know
// about it.
// A preview copied from a source that already fits: it starts at the key
// frame before the stretch, not on its first second.
inline constexpr char kCopiedStretchStatus[] = "Done (copied, cut at a key frame)";

inline std::string DoneStatus(bool copied, bool subtitlesLeftOut) {
  if (copied && subtitlesLeftOut) return "Done (copied, no quality lost; subtitles not kept)";
  if (copied) return kCopiedStatus;
  if (subtitlesLeftOut) return kSubtitlesLeftOutStatus;
  return "Done";
}

inline bool IsDoneStatus(const std::string& status) { return status == "Done" || status.rfind("Done (", 0) == 0; }
