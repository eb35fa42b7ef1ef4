#pragma once

#include "platform/MediaInfo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// True when a converter's or a probe's message says the input is not media
// it can read ("Invalid data found when processing input", "moov atom not
// found" …), rather than that the program itself failed.
bool SaysInputIsNotMedia(std::string_view message);

// Why a source cannot be converted, in plain words, decided from the probe
// before any converter starts; empty when it can, or when the probe could not
// tell (it failed for its own reasons: the converter then decides). info is
// the probe's description (nullopt when it failed, probeError then says why),
// size the source's size in bytes.
std::string SourceProblem(const std::optional<platform::MediaInfo>& info, const std::string& probeError, int64_t size);
