/*
 * Tests DownloadQueueThreadInfo, the per-worker job record. locked_setProgress stores byte
 * progress and posts UM_UPDATE_PROGRESS, with the truncated percentage in lParam and the worker
 * index in wParam, to an event loop, and a fake clock decides which changes are thinned out. The
 * fixture's clock starts on a whole second. Later tests follow a job through locked_setSite, which
 * takes a copy of the job, then locked_cleanupAllocatedData and init, showing which fields each
 * step clears.
 */
#include "core/Messages.h"
#include "engine/DownloadQueueThreadInfo.h"
#include "platform/fakes/FakeEventLoop.h"
#include "platform/fakes/Fakes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::Message;

// Progress messages posted, as (msg, percentage) pairs.
std::vector<std::pair<uint32_t, int32_t>> Posts(const platform::FakeEventLoop& loop) {
  // Keeps only each message's id and lParam, in posting order.
  std::vector<std::pair<uint32_t, int32_t>> out;
  for (const Message& m : loop.posted()) out.emplace_back(m.msg, m.lParam);
  return out;
}

class ProgressRule : public ::testing::Test {
 protected:
  // 12:00:00.000, so the first change in a test falls in a new second.
  ProgressRule() { clock.set(12, 0, 0, 0); }

  platform::FakeClock clock;
  platform::FakeEventLoop loop;
  // Worker index 3, which every posted message carries in wParam. clock and loop are declared
  // first, so they already exist when info is constructed with pointers to them.
  DownloadQueueThreadInfo info{3, &loop, &clock};
};

TEST_F(ProgressRule, FirstCallOfAJobChangesNothingAndPostsNothing) {
  info.locked_setProgress(true, 0, 0);
  EXPECT_TRUE(loop.posted().empty());
}

TEST_F(ProgressRule, PercentageIsTruncatedAndNotCapped) {
  struct Case {
    int64_t current, total;
    int32_t percent;
  };
  // Each change falls into a new second, so every one is posted.
  for (Case c : {Case{50, 100, 50}, Case{1, 3, 33}, Case{0, 0, 0}, Case{130, 120, 108}, Case{45, 91, 49}}) {
    // Each change starts in a new second, so none is thinned.
    clock.advanceMs(1000);
    loop.clearPosted();
    info.locked_setProgress(false, c.current, c.total);
    auto posts = Posts(loop);
    ASSERT_EQ(posts.size(), 1u) << c.current << "/" << c.total;
    EXPECT_EQ(posts[0], std::make_pair(UM_UPDATE_PROGRESS, c.percent)) << c.current << "/" << c.total;
    int64_t current = -1, total = -1;
    info.locked_getBytesProgress(current, total);
    EXPECT_EQ(current, c.current);
    EXPECT_EQ(total, c.total);
  }
  // Every message carries the worker index 3 from the fixture's constructor.
  for (const Message& m : loop.posted()) EXPECT_EQ(m.wParam, 3);
}

TEST_F(ProgressRule, ChangesWithinOneSecondAreThinnedTo100Ms) {
  info.locked_setProgress(false, 10, 100);  // posted: a new second
  clock.advanceMs(40);
  info.locked_setProgress(false, 11, 100);  // held back
  // Thinning needs more than 100 ms since the last post: 40 ms and exactly 100 ms are held back,
  // and 101 ms posts.
  clock.advanceMs(60);                      // exactly 100 ms after the post
  info.locked_setProgress(false, 12, 100);  // still held back
  clock.advanceMs(1);
  info.locked_setProgress(false, 13, 100);  // 101 ms: posted
  clock.advanceMs(40);
  info.locked_setProgress(false, 100, 100);  // current == total: never held back
  clock.advanceMs(10);
  info.locked_setProgress(false, 100, 100);  // no change: nothing
  std::vector<std::pair<uint32_t, int32_t>> expected = {
      {UM_UPDATE_PROGRESS, 10}, {UM_UPDATE_PROGRESS, 13}, {UM_UPDATE_PROGRESS, 100}};
  EXPECT_EQ(Posts(loop), expected);
}

TEST_F(ProgressRule, ANewSecondIsNeverHeldBack) {
  // 12:00:00.980: a step of only 40 ms crosses into the next second and is still posted.
  clock.set(12, 0, 0, 980);
  info.locked_setProgress(false, 1, 10);
  clock.advanceMs(40);  // 12:00:01.020
  info.locked_setProgress(false, 2, 10);
  EXPECT_EQ(loop.posted().size(), 2u);
}

TEST_F(ProgressRule, HeldBackChangeIsStoredAndCarriedByTheNextPost) {
  info.locked_setProgress(false, 10, 100);
  clock.advanceMs(40);
  info.locked_setProgress(false, 20, 100);
  int64_t current = 0, total = 0;
  // The held-back 20 is already stored even though nothing was posted, and the next post carries
  // the newest value, 30.
  info.locked_getBytesProgress(current, total);
  EXPECT_EQ(current, 20);
  clock.advanceMs(1000);
  info.locked_setProgress(false, 30, 100);
  EXPECT_EQ(Posts(loop).back(), std::make_pair(UM_UPDATE_PROGRESS, 30));
}

TEST_F(ProgressRule, SizeNotificationPrecedesProgressWhenAskedFor) {
  info.locked_setProgress(true, 5, 10);
  // The size notice, with lParam 0, comes before the progress message.
  std::vector<std::pair<uint32_t, int32_t>> expected = {{UM_UPDATE_SIZE, 0}, {UM_UPDATE_PROGRESS, 50}};
  EXPECT_EQ(Posts(loop), expected);
}

TEST_F(ProgressRule, NegativeValuesAreIgnoredCompletely) {
  info.locked_setProgress(false, 5, 10);
  loop.clearPosted();
  clock.advanceMs(5000);
  // A negative current or total is dropped: nothing is posted, even after 5 s, and the stored 5/10
  // stays.
  info.locked_setProgress(false, -1, 10);
  info.locked_setProgress(false, 7, -10);
  EXPECT_TRUE(loop.posted().empty());
  int64_t current = 0, total = 0;
  info.locked_getBytesProgress(current, total);
  EXPECT_EQ(current, 5);
  EXPECT_EQ(total, 10);
}

TEST(ThreadInfo, ConvertOptionsGetADotInFrontOfTheExtension) {
  platform::FakeEventLoop loop;
  // Built without a clock.
  DownloadQueueThreadInfo info(0, &loop);
  std::string exe = "keep", cmd = "keep", ext = "keep";
  // With no job, the output arguments keep their values, and the video name reads "<no
  // currvideo>".
  info.locked_getCurrentConvertOptions(exe, cmd, ext);  // no job: untouched
  EXPECT_EQ(exe + cmd + ext, "keepkeepkeep");
  EXPECT_EQ(info.locked_getCurrentVideoFilename(), "<no currvideo>");

  // A missing dot is added, an existing one is not doubled, and an empty extension stays empty.
  for (auto [given, expected] : {std::pair{"mp4", ".mp4"}, std::pair{".mp4", ".mp4"}, std::pair{"", ""}}) {
    MyVideo job;
    job.id = 1;
    job.exe = "ffmpeg";
    job.cmd = "-i @INPUT@ @OUTPUT@";
    job.ext = given;
    // Each iteration resets with init, sets the job, then frees the copy, so the next
    // locked_setSite starts from a clean record.
    info.init();
    ASSERT_TRUE(info.locked_setSite(&job));
    info.locked_getCurrentConvertOptions(exe, cmd, ext);
    EXPECT_EQ(ext, expected);
    EXPECT_EQ(exe, "ffmpeg");
    EXPECT_EQ(cmd, "-i @INPUT@ @OUTPUT@");
    info.locked_cleanupAllocatedData();
  }
}

TEST(ThreadInfo, JobLifecycleFromHandOverToAcknowledgement) {
  platform::FakeEventLoop loop;
  DownloadQueueThreadInfo info(0, &loop);
  MyVideo job;
  job.id = 42;
  job.url = "/videos/clip.avi";
  job.isLocalFile = true;
  EXPECT_EQ(info.locked_getSiteID(), 0);
  EXPECT_FALSE(info.locked_checkIfHasVideoCopy());

  // locked_setSite clears the job's queued flag and takes a copy of the job. The ID, file name and
  // local-file flag are then read from that copy.
  ASSERT_TRUE(info.locked_setSite(&job));
  EXPECT_FALSE(job.queued);
  EXPECT_TRUE(info.locked_checkIfHasVideoCopy());
  EXPECT_EQ(info.locked_getSiteID(), 42);
  EXPECT_EQ(info.locked_getCurrentVideoFilename(), "/videos/clip.avi");
  EXPECT_TRUE(info.locked_isCurrVideoALocalFile());

  info.locked_setSavedAsFilename("/out/clip.mp4");
  EXPECT_EQ(job.savedAsFilename, "/out/clip.mp4");  // the record itself, not the copy
  info.locked_setErrorMessage("Stopped");
  info.locked_setDone(true);

  // Cleanup drops the copy, but the site ID still reads 42 until init.
  info.locked_cleanupAllocatedData();
  EXPECT_FALSE(info.locked_checkIfHasVideoCopy());
  EXPECT_EQ(info.locked_getSiteID(), 42);  // still names the last job

  info.locked_setShutdown(true);
  // init clears the ID, the done and shutdown flags, the status and the title, but keeps the error
  // message.
  info.init();
  EXPECT_EQ(info.locked_getSiteID(), 0);
  EXPECT_FALSE(info.locked_getDone());
  EXPECT_FALSE(info.locked_getShutdown());
  EXPECT_EQ(info.locked_getStatusMsg(), "");
  EXPECT_EQ(info.locked_getTitle(), "");
  EXPECT_EQ(info.locked_getErrorMessage(), "Stopped");  // survives init
}

}  // namespace
