/*
 * Finds the middle stretch a preview converts and fits the probe's view, size limits, converter
 * arguments and file name to it; a whole stretch changes none of them.
 */
#include "engine/PreviewStretch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

std::string Seconds(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

}  // namespace

PreviewStretch StretchOf(double sourceSeconds, double seconds) {
  PreviewStretch stretch;
  stretch.length = sourceSeconds;
  // A non-positive request, an unknown (NaN) length or a source under 1.5 times the preview keeps
  // the whole; 100 s with 20 s asked gives start 40, length 20.
  if (seconds <= 0 || !(sourceSeconds >= seconds * 1.5)) return stretch;
  stretch.whole = false;
  stretch.length = seconds;
  stretch.start = (sourceSeconds - seconds) / 2;
  return stretch;
}

platform::MediaInfo AsStretch(const platform::MediaInfo& source, const PreviewStretch& stretch, double keyFrameSlack) {
  if (stretch.whole) return source;
  platform::MediaInfo cut = source;
  cut.duration = stretch.length + keyFrameSlack;
  for (platform::StreamInfo& s : cut.streams)
    if (s.duration) s.duration = std::clamp(*s.duration - stretch.start, 0.0, stretch.length);
  return cut;
}

int64_t StretchLimit(int64_t limit, const PreviewStretch& stretch, double sourceSeconds) {
  if (stretch.whole || limit <= 0 || sourceSeconds <= 0) return limit;
  // Scaled by the share converted: a limit of 1000 for 20 s of a 100 s source becomes 200, never
  // below 1.
  return std::max<int64_t>(1, std::llround(static_cast<double>(limit) * stretch.length / sourceSeconds));
}

void CutInput(std::vector<std::string>& argv, const PreviewStretch& stretch) {
  if (stretch.whole) return;
  auto input = std::find(argv.begin(), argv.end(), "-i");
  if (input == argv.end()) return;
  // Placed before the first -i, so they seek and cut that input.
  argv.insert(input, {"-ss", Seconds(stretch.start), "-t", Seconds(stretch.length)});
}

std::string PreviewNamingSource(const std::string& source) {
  size_t slash = source.rfind('/');
  size_t dot = source.rfind('.');
  // With no extension after the last slash, or only a leading dot, the tag is appended: "/a/.rc"
  // gives "/a/.rc (preview)".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1)
    return source + " (preview)";
  return source.substr(0, dot) + " (preview)" + source.substr(dot);
}
