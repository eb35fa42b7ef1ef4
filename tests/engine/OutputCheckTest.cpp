// The output check, as a table of what the probe read from the source and
// from the converter's output.
#include "engine/OutputCheck.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using platform::MediaInfo;
using platform::StreamInfo;
using platform::StreamType;

// One stream: its kind and length (nullopt: the file does not say).
struct S {
  StreamType type;
  std::optional<double> seconds;
  bool cover = false;
};

MediaInfo Media(std::optional<double> container, const std::vector<S>& streams) {
  MediaInfo info;
  info.duration = container;
  for (const S& s : streams) {
    StreamInfo stream;
    stream.index = static_cast<int>(info.streams.size());
    stream.type = s.type;
    stream.duration = s.seconds;
    stream.attachedPicture = s.cover;
    info.streams.push_back(stream);
  }
  return info;
}

constexpr StreamType V = StreamType::Video;
constexpr StreamType A = StreamType::Audio;
constexpr StreamType T = StreamType::Subtitle;
constexpr StreamType D = StreamType::Data;

constexpr char kFine[] = "";
constexpr char kIncomplete[] = "The converter wrote an incomplete file";
constexpr char kLonger[] = "The converted file is longer than the source";
constexpr char kNoPicture[] = "The converted file has no picture";
constexpr char kNoSound[] = "The converted file has no sound";

TEST(OutputCheck, ComparesTheStreamsTheCommandKept) {
  const char* mp4 = "-i @INPUT@ -c:v libx264 -c:a aac -f mp4 @OUTPUT@";
  const char* mp3 = "-i @INPUT@ -sn -dn -vn -c:a libmp3lame -f mp3 @OUTPUT@";
  const char* silent = "-i @INPUT@ -an -c:v libx264 -f mp4 @OUTPUT@";
  const MediaInfo film = Media(60, {{V, 60}, {A, 60}});
  const MediaInfo hundred = Media(100, {{V, 100}, {A, 100}});
  struct Case {
    const char* name;
    std::optional<MediaInfo> source;
    MediaInfo output;
    const char* cmd;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"picture and sound kept whole", film, Media(60.1, {{V, 60}, {A, 60.1}}), mp4, kFine},
      {"nothing the probe can read", film, Media(60, {{D, 60}}), mp4, kIncomplete},
      {"not probed source: any picture or sound will do", std::nullopt, Media(1, {{A, 1}}), mp4, kFine},
      {"not probed source, empty output", std::nullopt, Media(1, {}), mp4, kIncomplete},
      {"picture lost", film, Media(60, {{A, 60}}), mp4, kNoPicture},
      {"sound lost", film, Media(60, {{V, 60}}), mp4, kNoSound},
      {"-an: no sound asked for", film, Media(60, {{V, 60}}), silent, kFine},
      {"-vn: no picture asked for", film, Media(60, {{A, 60}}), mp3, kFine},
      {"a cover image is no picture", film, Media(60, {{V, 60, true}, {A, 60}}), mp4, kNoPicture},
      {"cut short", film, Media(40, {{V, 40}, {A, 40}}), mp4, kIncomplete},
      {"longer than the source", film, Media(80, {{V, 80}, {A, 80}}), mp4, kLonger},
      // 2 % of 100 s is 2 s; short clips get half a second.
      {"2 s short: the edge of 2 %", hundred, Media(98, {{V, 98}, {A, 98}}), mp4, kFine},
      {"2.1 s short: beyond 2 %", hundred, Media(97.9, {{V, 97.9}, {A, 97.9}}), mp4, kIncomplete},
      {"2 s longer: the edge of 2 %", hundred, Media(102, {{V, 102}, {A, 102}}), mp4, kFine},
      {"2.1 s longer: beyond 2 %", hundred, Media(102.1, {{V, 102.1}, {A, 102.1}}), mp4, kLonger},
      {"short clip, 0.5 s off", Media(2, {{V, 2}, {A, 2}}), Media(2.5, {{V, 2.5}, {A, 2.5}}), mp4, kFine},
      {"short clip, 0.6 s off", Media(2, {{V, 2}, {A, 2}}), Media(1.4, {{V, 1.4}, {A, 1.4}}), mp4, kIncomplete},
      // 6 s of picture and 2 s of sound: the sound alone runs 2 s.
      {"the short sound of a longer picture, as MP3", Media(6, {{V, 6}, {A, 2}}), Media(2.04, {{A, 2.04}}), mp3, kFine},
      {"the short sound, cut shorter", Media(6, {{V, 6}, {A, 2}}), Media(1, {{A, 1}}), mp3, kIncomplete},
      {"the short sound, run on past the source", Media(6, {{V, 6}, {A, 2}}), Media(7, {{A, 7}}), mp3, kLonger},
      // A sound that starts 1.5 s late runs 4.5 s; padded from the file's
      // start (first_pts=0), the MP3 runs 6 s.
      {"a late sound, padded from the start", Media(6, {{V, 6}, {A, 4.5}}), Media(6.03, {{A, 6.03}}), mp3, kFine},
      {"the sound of a film, without its cover", Media(6, {{V, 6, true}, {A, 6}}), Media(6, {{A, 6}}), mp3, kFine},
      // Subtitles that run on after the picture: dropped (-sn, or picture
      // subtitles MP4 cannot hold), the film ends with its picture; kept, the
      // output runs as long as they do.
      {"subtitles outlast the picture, dropped", Media(10, {{V, 6}, {A, 6}, {T, 10}}), Media(6, {{V, 6}, {A, 6}}), mp4,
       kFine},
      {"subtitles outlast the picture, kept", Media(10, {{V, 6}, {A, 6}, {T, 10}}),
       Media(10, {{V, 6}, {A, 6}, {T, 10}}), mp4, kFine},
      {"subtitles kept, cut short", Media(10, {{V, 6}, {A, 6}, {T, 10}}), Media(6, {{V, 6}, {A, 6}, {T, 6}}), mp4,
       kIncomplete},
      // Streams that do not all say their length: the container's, which
      // also counts what was dropped (PCM sound in AVI says none).
      {"a kept stream says no length", Media(6, {{V, 2}, {A, std::nullopt}}), Media(6, {{V, 2}, {A, 6}}), mp4, kFine},
      {"no stream says, output cut short", Media(60, {{V, {}}, {A, {}}}), Media(30, {{V, {}}, {A, {}}}), mp4,
       kIncomplete},
      {"streams that say 0 s say nothing", Media(60, {{V, 0}, {A, 0}}), Media(30, {{V, 30}, {A, 30}}), mp4,
       kIncomplete},
      {"no length anywhere: not compared", Media(std::nullopt, {{V, {}}, {A, {}}}), Media(3, {{V, 3}, {A, 3}}), mp4,
       kFine},
      // Data streams (time codes, chapters) have no running time of their own.
      {"a longer data stream", Media(90, {{V, 60}, {A, 60}, {D, 90}}), Media(60, {{V, 60}, {A, 60}}), mp4, kFine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OutputProblem(c.source ? &*c.source : nullptr, c.output, c.cmd), c.expected);
  }
}

}  // namespace
