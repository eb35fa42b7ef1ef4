#pragma once

#include "engine/ConversionPlan.h"
#include "engine/TemplateOptions.h"
#include "platform/MediaInfo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// "Make it small enough to send": the output of a job must not be larger
// than a limit the user chose. Sizes are decimal, as mail and chat services
// state theirs (1 MB = 1,000,000 bytes).

// A size as the user types it: "25M", "25 MB", "1.5G", "800k", "25MiB",
// "2GiB", or plain bytes. nullopt for anything else, zero included.
std::optional<int64_t> ParseByteSize(const std::string& text);

// A limit for people: "25 MB", "1.5 GB", "800 kB".
std::string ByteSizeText(int64_t bytes);

// Why a format cannot be fitted under a size (no picture to size, a disc of
// fixed shape), or empty when it can.
std::string SizeLimitNotApplicable(const TemplateOptions& format, const DeviceTraits& traits);

// How a job meets its limit.
struct SizePlan {
  enum class Kind {
    // The format's own command cannot exceed the limit (its bit-rate
    // ceiling times the length fits): encoded as always, checked after.
    AsIs,
    // An average bit rate that spends the budget, in two passes where the
    // encoder has them.
    Sized,
    // Even the smallest picture would get too few bits: refused before
    // anything runs.
    Refused,
  };
  Kind kind = Kind::AsIs;
  // The device's traits with the picture stepped down and the frame rate
  // capped where that was needed, and never a second, surround track.
  DeviceTraits traits;
  int64_t videoBitRate = 0;  // bit/s, Sized only
  int64_t audioBitRate = 0;  // bit/s, Sized with sound only
  bool monoAudio = false;
  bool twoPass = false;                     // the encoder has a second pass that meets a rate
  int pictureWidth = 0, pictureHeight = 0;  // as planned, for the log
  double frameRate = 0;
  std::string refusal;  // Refused only: the reason, for the row
};

// The plan for a source of `seconds` length (the probe's) on a format.
// source may be null (not probed): the picture is then taken as the box or,
// without one, as 1920x1080 at 30 frames a second.
SizePlan PlanForSize(double seconds, const platform::MediaInfo* source, const TemplateOptions& format,
                     const DeviceTraits& traits);

// The bytes a file of this plan may hold for its streams: the limit less the
// container's own bytes (a few per packet, by muxer) and a margin for the
// encoder's aim.
int64_t StreamBudget(int64_t limit, double seconds, const std::string& muxer, double frameRate, bool audio);

// After an output of outputBytes came out over the limit: the plan once more
// with the picture's rate cut by the overshoot (a first try that was the
// format's own command or a copy gets the rate the budget leaves). nullopt
// when the picture would get fewer bits than a plan may give it.
std::optional<SizePlan> ShrunkPlan(const SizePlan& plan, bool wasCopy, int64_t outputBytes, double seconds,
                                   const TemplateOptions& format, const platform::StreamInfo* video);

// "The converted file is 27.3 MB, over the 25 MB limit".
std::string OverLimitReason(int64_t size, int64_t limit);

// The converter's arguments for one pass of a Sized plan, from the full
// arguments of a normal encode (argv, with outputArgument the output as
// written there). Pass 1 writes its statistics under logPrefix and no file;
// pass 2 (or 0 for an encoder without passes) writes the output.
std::vector<std::string> SizedArguments(std::vector<std::string> argv, const std::string& outputArgument,
                                        const SizePlan& plan, int pass, const std::string& logPrefix);

// The cost of a first pass against the second, for one progress bar over
// both (measured on x264's medium preset; the others are alike).
constexpr double kFirstPassShare = 0.45;
