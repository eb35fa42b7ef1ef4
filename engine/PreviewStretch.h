#pragma once

#include "platform/MediaInfo.h"

#include <cstdint>
#include <string>
#include <vector>

// A preview converts a short stretch from the middle of a file through the
// very steps a whole file takes, so what it shows is what the whole file
// will get.

constexpr double kPreviewSeconds = 10;

struct PreviewStretch {
  double start = 0;   // seconds into the source
  double length = 0;  // seconds
  bool whole = true;  // the source is short: all of it, nothing cut
};

// seconds of the source's middle, centred on it; the whole source when it is
// shorter than half as long again (a 10 s preview of a 14 s clip would show
// nearly all of it anyway).
PreviewStretch StretchOf(double sourceSeconds, double seconds = kPreviewSeconds);

// The source as the steps after the probe see it: as long as the stretch,
// each stream no longer than what is left of it after the start. A copy's
// cut falls on the key frame before the start, so its output may run longer
// by up to keyFrameSlack seconds.
platform::MediaInfo AsStretch(const platform::MediaInfo& source, const PreviewStretch& stretch,
                              double keyFrameSlack = 0);

// The limit for the stretch that gives it the quality the whole file gets
// under limit: its share by length.
int64_t StretchLimit(int64_t limit, const PreviewStretch& stretch, double sourceSeconds);

// Cuts the stretch on the input side, before the source's "-i", so the
// converter seeks instead of reading up to it.
void CutInput(std::vector<std::string>& argv, const PreviewStretch& stretch);

// The name a preview's output is given from: "…/holiday (preview).mov" for
// "…/holiday.mov", so it is told apart from the converted file.
std::string PreviewNamingSource(const std::string& source);
