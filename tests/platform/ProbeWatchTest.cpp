// A probe that reads a slow file says so and ends at once when its caller
// gives up, instead of holding a stop for the probe's whole time limit.
#include "platform/FfprobeMediaProbe.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>

namespace {

TEST(ProbeWatch, ASlowProbeIsReportedAndEndsWhenCancelled) {
  // An ffprobe that never answers, as one reading a hung network share.
  std::string slow =
      testing_support::WriteFile(testing_support::MakeTempDir("probe") + "ffprobe", "#!/bin/sh\nexec sleep 60\n");
  ASSERT_EQ(::chmod(slow.c_str(), 0755), 0);
  platform::FfprobeMediaProbe probe(slow, 30000);

  std::atomic<bool> cancelled{false};
  int slowCalls = 0;
  platform::ProbeWatch watch;
  watch.cancelled = &cancelled;
  watch.slowAfterMs = 50;
  // The caller gives up once it has been told the file is slow.
  watch.onSlow = [&] {
    ++slowCalls;
    cancelled = true;
  };
  std::string why;
  EXPECT_FALSE(probe.probe("/any/file.mkv", &why, watch));
  EXPECT_EQ(why, "stopped");
  EXPECT_EQ(slowCalls, 1);
}

}  // namespace
