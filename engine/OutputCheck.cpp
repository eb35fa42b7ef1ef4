#include "engine/OutputCheck.h"

#include "core/CommandLine.h"
#include "engine/TemplateOptions.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using platform::MediaInfo;
using platform::StreamInfo;
using platform::StreamType;

constexpr char kIncomplete[] = "The converter wrote an incomplete file";

// Streams that run for a time of their own: a cover image, data (time codes,
// chapters) and attachments (fonts) are left out of any length.
bool Runs(const StreamInfo& stream) {
  switch (stream.type) {
    case StreamType::Video:
      return !stream.attachedPicture;
    case StreamType::Audio:
    case StreamType::Subtitle:
      return true;
    default:
      return false;
  }
}

// The kinds of running streams the output holds: what the command kept, with
// whatever -map, -vn, -an or -sn the full command line had.
struct Kinds {
  bool video = false;
  bool audio = false;
  bool subtitle = false;
  bool has(StreamType type) const {
    return type == StreamType::Video ? video : type == StreamType::Audio ? audio : subtitle;
  }
};

Kinds KindsIn(const MediaInfo& info) {
  Kinds kinds;
  for (const StreamInfo& s : info.streams) {
    if (!Runs(s)) continue;
    if (s.type == StreamType::Video) kinds.video = true;
    if (s.type == StreamType::Audio) kinds.audio = true;
    if (s.type == StreamType::Subtitle) kinds.subtitle = true;
  }
  return kinds;
}

// How long the source's streams of these kinds run: the longest one when
// each says its own length, else the container's. The container's length
// covers every stream, also those the command dropped (6 s of picture beside
// 2 s of sound is a 6 s file, and its sound alone 2 s), so it is only the
// fallback for files whose streams do not all say (PCM sound in AVI).
std::optional<double> KeptLength(const MediaInfo& info, const Kinds& kinds) {
  std::optional<double> longest;
  bool allKnown = true;
  bool any = false;
  for (const StreamInfo& s : info.streams) {
    if (!Runs(s) || !kinds.has(s.type)) continue;
    any = true;
    // A stream that says 0 says nothing.
    if (!s.duration || *s.duration <= 0) {
      allKnown = false;
      continue;
    }
    if (!longest || *s.duration > *longest) longest = s.duration;
  }
  if (any && allKnown) return longest;
  return info.duration ? info.duration : longest;
}

}  // namespace

double LengthTolerance(double sourceSeconds) { return std::max(0.5, 0.02 * sourceSeconds); }

std::string OutputProblem(const platform::MediaInfo* source, const platform::MediaInfo& output,
                          const std::string& cmd) {
  const bool outputHasPicture = output.firstVideo() != nullptr;
  const bool outputHasSound = output.hasAudio();
  if (!outputHasPicture && !outputHasSound) return kIncomplete;
  if (!source) return {};

  const TemplateOptions asked = ReadTemplateOptions(SplitArguments(cmd).value_or(std::vector<std::string>{}));
  if (source->firstVideo() && asked.video && !outputHasPicture) return "The converted file has no picture";
  if (source->hasAudio() && asked.audio && !outputHasSound) return "The converted file has no sound";

  // The output holds only what was kept, so its own length is the
  // container's. It must reach the length of what it kept of the source: the
  // sound alone of a clip whose picture runs longer, a film without the
  // subtitles that outlast it. It may run as long as the whole source, no
  // longer: a sound that starts late is padded from the file's start (the
  // audio profiles' first_pts=0), or keeps its place (an edit list).
  const std::optional<double> kept = KeptLength(*source, KindsIn(output));
  if (kept && output.duration && *kept > 0) {
    if (*output.duration < *kept - LengthTolerance(*kept)) return kIncomplete;
    const double whole = std::max(*kept, source->duration.value_or(0));
    if (*output.duration > whole + LengthTolerance(whole)) return "The converted file is longer than the source";
  }
  return {};
}
