#pragma once

#include "platform/MediaInfo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a device can take, as far as the decisions about one source need it.
// Written in a profile line's traits field as blank-separated words, e.g.
// "fps=60 portrait audio-rates=44100,48000 hdr surround subtitles=mov_text
// needs-video dvd"; the chosen resolution and aspect ratio are added as
// "box=1920x1080" and "aspect=16:9", and a size limit the user set as
// "max-size=25000000".
struct DeviceTraits {
  int boxWidth = 0;  // the chosen resolution; 0 when none
  int boxHeight = 0;
  std::string aspect;                            // "16:9" when the frame is padded to a shape
  double maxFrameRate = 0;                       // 0: no cap
  bool portrait = false;                         // plays portrait pictures upright (phones, tablets)
  std::vector<int> audioRates = {44100, 48000};  // sample rates it plays
  bool hdr = false;                              // shows HDR10/HLG as such (10-bit HEVC formats)
  bool surround = false;                         // gets a second, 5.1 track beside the stereo one
  std::string subtitles;                         // codec that keeps text subtitles ("mov_text"); empty: none
  bool needsVideo = false;                       // plays nothing without a picture (DVD players)
  bool dvd = false;                              // a DVD-Video disc: PAL or NTSC by the source's rate
  int64_t maxBytes = 0;                          // "max-size=BYTES": the output must fit; 0: no limit
};

// Reads the words described above; unknown words are ignored (a newer
// profiles.txt may know more), malformed values make it nullopt with a reason.
std::optional<DeviceTraits> ParseDeviceTraits(const std::string& text, std::string* error);

// The decisions for one source on one device, as pieces that fill a
// template's placeholders:
//   @VIDEOFILTERS@   the -vf chain (one argument)
//   @MAPS@           the stream selection and what goes with it: a black
//                    picture as a second input for a device that needs one,
//                    the tags of a tone-mapped picture, the subtitle codec
//                    (several arguments; the template puts it right after
//                    the input)
//   @AUDIOOPTIONS@   audio options such as the sample rate and the second,
//                    surround track (several arguments; after the template's
//                    own audio options, so the per-track ones win)
struct ConversionPlan {
  std::string videoFilters;
  std::vector<std::string> maps;
  std::vector<std::string> audioOptions;
  // Subtitles of the source that the output does not get (pictures, or a
  // device that takes none), so the job can say so.
  bool subtitlesLeftOut = false;
};

// source is the probe's view of the input, or nullptr when it could not be
// probed: the plan then does what is safe without knowing the source (fit
// into the box, first picture and first sound).
ConversionPlan MakeConversionPlan(const platform::MediaInfo* source, const DeviceTraits& device);

// The picture size the plan fits the source's picture into (square pixels,
// turned upright): the box as FitBox narrows it, else the picture's own
// size. 0x0 when neither is known.
void PlannedPictureSize(const platform::StreamInfo* video, const DeviceTraits& device, int& width, int& height);

// The sample rate the device gets for a source rate: kept when the device
// plays it, else the lowest rate it plays that is not below the source's
// (nothing is lost), else its highest.
int ChooseSampleRate(int sourceRate, const std::vector<int>& deviceRates);
