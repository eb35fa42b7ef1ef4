#include "engine/OutputCheck.h"

#include "core/CommandLine.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr char kIncomplete[] = "The converter wrote an incomplete file";

bool Asks(const std::vector<std::string>& arguments, const char* option) {
  return std::find(arguments.begin(), arguments.end(), option) != arguments.end();
}

}  // namespace

double LengthTolerance(double sourceSeconds) { return std::max(0.5, 0.02 * sourceSeconds); }

std::string CheckConvertedMedia(const platform::MediaInfo* source, const platform::MediaInfo& output,
                                const std::string& cmd) {
  const bool outputHasPicture = output.firstVideo() != nullptr;
  const bool outputHasSound = output.hasAudio();
  if (!outputHasPicture && !outputHasSound) return kIncomplete;
  if (!source) return {};

  std::vector<std::string> arguments = SplitArguments(cmd).value_or(std::vector<std::string>{});
  if (source->firstVideo() && !Asks(arguments, "-vn") && !outputHasPicture) return "The converted file has no picture";
  if (source->hasAudio() && !Asks(arguments, "-an") && !outputHasSound) return "The converted file has no sound";

  if (source->duration && output.duration && *source->duration > 0) {
    double difference = *output.duration - *source->duration;
    if (std::fabs(difference) > LengthTolerance(*source->duration))
      return difference < 0 ? kIncomplete : "The converted file is longer than the source";
  }
  return {};
}
