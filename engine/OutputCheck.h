#pragma once

#include "platform/MediaInfo.h"

#include <string>

// Whether a converter's finished output holds what the job promised, judged
// from what the probe read back: the streams the source and the command lead
// one to expect, and a length that matches the source's: at least that of
// the source's streams of the kinds the output holds (picture, sound,
// subtitles; the longest such stream by the probe's per-stream lengths, else
// the source container's), at most the whole source's. A converter that
// exits with 0 is not proof: ffmpeg does so after a trailer it could not
// write, and a stand-in converter may write anything.
//
// source is the probe's view of the input, or nullptr when the input could
// not be probed (then only "holds a picture or a sound" is checked). cmd is
// the job's command template ("-vn"/"-an" in it mean no picture/sound was
// asked for). Returns the reason in plain words, or empty when the output is
// fine.
std::string OutputProblem(const platform::MediaInfo* source, const platform::MediaInfo& output, const std::string& cmd);

// How far an output's length may be from its source's: 2 %, at least half a
// second (encoders round the last frame or audio packet).
double LengthTolerance(double sourceSeconds);
