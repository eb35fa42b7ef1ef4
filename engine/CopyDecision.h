#pragma once

#include "engine/ConversionPlan.h"
#include "platform/MediaInfo.h"

#include <optional>
#include <string>
#include <vector>

// Whether a source can go to the device as it is, its streams copied into the
// target container instead of encoded: faster by far, and nothing is lost.
//
// What the format wants is read from the template's own options (templateArgs
// is the template split into arguments, placeholders still in), so the
// device data stays in profiles.txt:
//   video  -c:v (libx264 → h264, libx265 → hevc, libvpx-vp9 → vp9),
//          -profile:v, -level:v or x265's level-idc, -pix_fmt (yuv420p when
//          not given), the bit rate ceiling (-maxrate, else -b:v);
//          from the traits: the box (turned upright on portrait devices),
//          the aspect ratio, the frame-rate cap;
//          never interlaced, non-square or HDR-tagged for an 8-bit format.
//   audio  -c:a (aac, libopus, libmp3lame, ac3), -ac as a ceiling, -ar, or
//          else the traits' audio rates; for formats without video, -b:a as
//          a ceiling (there the kbps is the user's pick).
//   file   -f: the muxer must take both codecs. A template that reshapes the
//          picture or sound itself (its own -vf, -af, -r, -s, -target …) is
//          always encoded.
// The kept streams are the plan's: the moving picture unless the template
// says -vn, the main sound unless it says -an.
//
// Answers the converter's arguments (without the program) for the copy:
//   -hide_banner -nostdin -y -i file:IN <maps> -c copy [-tag:v hvc1]
//   [-movflags +faststart] -f MUXER file:OUT
// or nullopt when the source must be encoded; *whyNot then says why.
std::optional<std::vector<std::string>> CopyArguments(const platform::MediaInfo& source,
                                                      const std::vector<std::string>& templateArgs,
                                                      const DeviceTraits& traits, const std::string& input,
                                                      const std::string& output, std::string* whyNot = nullptr);

// What a worker runs: converter, then the copy above when the probed source
// fits (source null: not probed, never copied), else the template filled in
// with the plan's encode. nullopt when the template leaves a quote open.
// *copied says which; *whyEncoded why a probed source is encoded. One place
// for the benchmark's argument printer and the worker alike.
std::optional<std::vector<std::string>> ConverterArguments(const std::string& converter, const std::string& cmd,
                                                           const platform::MediaInfo* source,
                                                           const DeviceTraits& traits, const ConversionPlan& plan,
                                                           const std::string& input, const std::string& output,
                                                           bool* copied, std::string* whyEncoded = nullptr);
