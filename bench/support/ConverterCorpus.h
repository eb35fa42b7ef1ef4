#pragma once

#include <string>

namespace bench {

// The console output (standard error) of one real ffmpeg conversion of a
// ten-minute clip, with progress printed every few milliseconds instead of
// every half second, so one run gives about a thousand real progress lines
// between ffmpeg's real header and summary. Made once with the system's
// ffmpeg and kept in cacheFile; later runs read that file. Empty, with the
// reason in error, when ffmpeg could not make it.
std::string LoadConverterCorpus(const std::string& cacheFile, std::string& error);

}  // namespace bench
