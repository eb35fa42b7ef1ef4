/*
 * Header-only check, used where a probe's reading of a clip must match ffprobe's field for field.
 * Being inline, it can be included from several test files without clashing definitions.
 */
#pragma once

#include "platform/MediaInfo.h"

#include <gtest/gtest.h>

#include <string>

namespace testing_support {

// Every field of two descriptions of one file, so a probe that reads it
// another way than ffprobe shows which field differs.
inline void ExpectSameMediaInfo(const platform::MediaInfo& want, const platform::MediaInfo& got) {
  EXPECT_EQ(got.container, want.container);
  EXPECT_EQ(got.duration, want.duration);
  EXPECT_EQ(got.size, want.size);
  EXPECT_EQ(got.bitRate, want.bitRate);
  // ASSERT_EQ returns from this function when the stream counts differ, so the loop below never
  // indexes past the shorter list; the file-level fields above are already reported by then.
  ASSERT_EQ(got.streams.size(), want.streams.size());
  for (size_t i = 0; i < want.streams.size(); ++i) {
    // Tags every failure inside this iteration with its position, e.g. "stream 1" for the second
    // stream.
    SCOPED_TRACE("stream " + std::to_string(i));
    const platform::StreamInfo& w = want.streams[i];
    const platform::StreamInfo& g = got.streams[i];
    // Streams are paired by position, so the same streams listed in another order fail here and on
    // the fields below.
    EXPECT_EQ(g.index, w.index);
    EXPECT_EQ(g.type, w.type);
    EXPECT_EQ(g.codec, w.codec);
    EXPECT_EQ(g.profile, w.profile);
    EXPECT_EQ(g.level, w.level);
    EXPECT_EQ(g.bitRate, w.bitRate);
    EXPECT_EQ(g.width, w.width);
    EXPECT_EQ(g.height, w.height);
    EXPECT_EQ(g.sampleAspectRatio, w.sampleAspectRatio);
    EXPECT_EQ(g.rotation, w.rotation);
    EXPECT_EQ(g.frameRate, w.frameRate);
    EXPECT_EQ(g.fieldOrder, w.fieldOrder);
    EXPECT_EQ(g.pixelFormat, w.pixelFormat);
    EXPECT_EQ(g.colorTransfer, w.colorTransfer);
    EXPECT_EQ(g.colorPrimaries, w.colorPrimaries);
    EXPECT_EQ(g.colorSpace, w.colorSpace);
    EXPECT_EQ(g.channels, w.channels);
    EXPECT_EQ(g.channelLayout, w.channelLayout);
    EXPECT_EQ(g.sampleRate, w.sampleRate);
    EXPECT_EQ(g.language, w.language);
    EXPECT_EQ(g.isDefault, w.isDefault);
    EXPECT_EQ(g.attachedPicture, w.attachedPicture);
    EXPECT_EQ(g.duration, w.duration);
  }
}

}  // namespace testing_support
