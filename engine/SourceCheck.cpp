/*
 * Gives a plain reason a source can't be converted, checked in order: an empty file, a failed
 * probe whose message holds one of the texts below, a file with neither picture nor sound.
 */
#include "engine/SourceCheck.h"

#include <array>

namespace {

constexpr std::array<std::string_view, 7> kNotMedia = {
    "Invalid data found when processing input",
    "moov atom not found",
    "could not find codec parameters",
    "EBML header parsing failed",
    "does not contain any stream",
    "Invalid NAL unit size",
    "End of file",
};

}  // namespace

bool SaysInputIsNotMedia(std::string_view message) {
  for (std::string_view sign : kNotMedia)
    if (message.find(sign) != std::string_view::npos) return true;
  return false;
}

std::string SourceProblem(const std::optional<platform::MediaInfo>& info, const std::string& probeError, int64_t size) {
  if (size == 0) return "The file is empty";
  // Any other probe failure yields empty, so the converter decides.
  if (!info) return SaysInputIsNotMedia(probeError) ? "Not a video file, or the file is damaged" : std::string();
  // Subtitles, data or a lone cover picture: nothing any device could play.
  if (!info->firstVideo() && !info->hasAudio()) return "This file has no picture or sound";
  return {};
}
