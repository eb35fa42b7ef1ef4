// The dispatcher: which worker gets which job when, and what the main window
// is told. Jobs run the stub converter and wait for a file of the test's
// before they end, so the test decides when each one finishes.
#include "core/Configuration.h"
#include "core/Messages.h"
#include "platform/fakes/FakeProcess.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using engine_test::MainWindowDouble;
using platform::Message;
using testing_support::MakeTempDir;
using testing_support::WriteFile;

class Dispatcher : public ::testing::Test {
 protected:
  // A job that runs until release(index) is called.
  MyVideo* addHeldJob(MainWindowDouble& window) {
    size_t index = goFiles.size();
    goFiles.push_back(work + "go-" + std::to_string(index));
    std::string source = WriteFile(work + "clip" + std::to_string(index) + ".avi", "source");
    return window.addStubJob(source,
                             engine_test::WriteScript(work, "wait-file " + goFiles.back() + "\nwrite-output\n"));
  }
  void release(size_t index) { WriteFile(goFiles[index], ""); }
  void releaseAll() {
    for (size_t i = 0; i < goFiles.size(); ++i) release(i);
  }

  // The queue's own messages (workers post theirs into the same loop).
  static std::vector<Message> QueueMessages(const platform::FakeEventLoop& loop) {
    std::vector<Message> out;
    for (const Message& m : loop.posted()) {
      if (m.msg == UM_SET_STOP_STATE || m.msg == UM_SHOW_ACTIVE_COUNT || m.msg == UM_DOWNLOAD_COMPLETE ||
          m.msg == UM_SET_PAUSE_STATE) {
        out.push_back(m);
      }
    }
    return out;
  }

  static std::vector<int32_t> SlotJobs(MainWindowDouble& window) {
    std::vector<int32_t> ids;
    for (int slot = 0; slot < DownloadQueue::kMaxWorkers; ++slot) {
      DownloadQueueThreadInfo* info = window.queue->threadInfoAt(slot);
      ids.push_back(info ? info->locked_getSiteID() : -1);
    }
    return ids;
  }

  static bool Same(const Message& m, uint32_t msg, int32_t w, int32_t l) {
    return m.msg == msg && m.wParam == w && m.lParam == l;
  }

  std::string out = MakeTempDir("out");
  std::string work = MakeTempDir("work");
  std::vector<std::string> goFiles;
};

TEST_F(Dispatcher, OneTickStartsWaitingJobsOnTheLowestFreeSlotsInOrder) {
  MainWindowDouble window(4, out);
  for (int i = 0; i < 3; ++i) addHeldJob(window);
  // The dispatcher runs on the next turn of the loop, not 250 ms later.
  ASSERT_EQ(window.loop.timers().size(), 1u);
  EXPECT_TRUE(window.loop.timers()[0]->enabled());
  EXPECT_EQ(window.loop.timers()[0]->interval(), 0);
  window.loop.clearPosted();

  window.loop.fireTimers();
  EXPECT_EQ(SlotJobs(window), (std::vector<int32_t>{1, 2, 3, 0, -1, -1, -1, -1, -1, -1}));
  EXPECT_FALSE(window.queue->threadAt(2)->isSuspended());
  EXPECT_TRUE(window.queue->threadAt(3)->isSuspended());
  EXPECT_EQ(window.queue->threadAt(-1), nullptr);  // a slot number from a bad message
  EXPECT_EQ(window.queue->threadInfoAt(DownloadQueue::kMaxWorkers), nullptr);
  EXPECT_TRUE(window.queue->anyWorkerBusy());
  EXPECT_TRUE(window.queue->workerNames(3));
  EXPECT_FALSE(window.queue->workerNames(4));
  auto sent = QueueMessages(window.loop);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_TRUE(Same(sent[0], UM_SET_STOP_STATE, 3, 0));
  EXPECT_TRUE(Same(sent[1], UM_SHOW_ACTIVE_COUNT, 0, 3));
  EXPECT_TRUE(Same(sent[2], UM_DOWNLOAD_COMPLETE, 0, 0));
  EXPECT_FALSE(window.loop.timers()[0]->enabled());  // nothing waits any more

  releaseAll();
  ASSERT_TRUE(window.runUntilAllDone());
  for (const auto& job : window.jobs) EXPECT_EQ(window.records[job->id].finalStatus, "Done");
  EXPECT_FALSE(window.queue->anyWorkerBusy());
  EXPECT_TRUE(window.queue->workerNames(3));  // its last job, until it takes the next
  // Acknowledging jobs with nothing waiting wakes nobody and reports nothing
  // twice.
  EXPECT_FALSE(window.loop.timers()[0]->enabled());
  int completeReports = 0;
  for (const Message& m : QueueMessages(window.loop)) completeReports += m.msg == UM_DOWNLOAD_COMPLETE;
  EXPECT_EQ(completeReports, 1);
}

TEST_F(Dispatcher, WaitingJobsGoToTheFirstWorkersWhoseEndWasAcknowledged) {
  MainWindowDouble window(4, out);
  window.acknowledge = false;
  for (int i = 0; i < 6; ++i) addHeldJob(window);
  window.loop.fireTimers();
  EXPECT_EQ(SlotJobs(window), (std::vector<int32_t>{1, 2, 3, 4, -1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(window.queue->waitingJobCount(), 2u);

  release(1);  // job 2 on slot 1 ends...
  ASSERT_TRUE(window.pumpUntil([&] { return window.jobs[1]->done; }));
  window.loop.fireTimers();
  window.loop.fireTimers();
  // ...but until its end is acknowledged the worker gets no new job.
  EXPECT_EQ(SlotJobs(window)[1], 2);
  EXPECT_EQ(window.queue->waitingJobCount(), 2u);

  // The acknowledgement frees the worker and runs the dispatcher at once.
  window.queue->threadInfoAt(1)->locked_cleanupAllocatedData();
  EXPECT_TRUE(window.loop.timers()[0]->enabled());
  EXPECT_EQ(window.loop.timers()[0]->interval(), 0);
  window.acknowledge = true;
  window.loop.fireTimers();
  EXPECT_EQ(window.queue->waitingJobCount(), 1u);
  EXPECT_EQ(SlotJobs(window), (std::vector<int32_t>{1, 5, 3, 4, -1, -1, -1, -1, -1, -1}));

  release(0);
  ASSERT_TRUE(window.pumpUntil([&] { return window.queue->waitingJobCount() == 0; }));
  EXPECT_EQ(SlotJobs(window)[0], 6);
  releaseAll();
  ASSERT_TRUE(window.runUntilAllDone());
}

TEST_F(Dispatcher, AJobAlreadyWaitingIsNotAddedTwice) {
  MainWindowDouble window(1, out);
  MyVideo* job = addHeldJob(window);
  window.queue->addSite(job);
  EXPECT_EQ(window.queue->waitingJobCount(), 1u);
  auto sent = QueueMessages(window.loop);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_TRUE(Same(sent[0], UM_SHOW_ACTIVE_COUNT, 1, 0));
  EXPECT_TRUE(Same(sent[1], UM_SHOW_ACTIVE_COUNT, 1, 0));
  releaseAll();
  ASSERT_TRUE(window.runUntilAllDone());
}

TEST_F(Dispatcher, RemoveSiteTakesOnlyWaitingJobsAndLeavesNothingBehind) {
  MainWindowDouble window(1, out);
  MyVideo* running = addHeldJob(window);
  MyVideo* waiting = addHeldJob(window);
  MyVideo* last = addHeldJob(window);
  window.loop.fireTimers();
  ASSERT_FALSE(running->queued);

  LOCK_QUEUE(window.queue);
  EXPECT_FALSE(window.queue->removeSite(running));
  EXPECT_EQ(window.queue->waitingIdCount(), 2u);  // no entry made for the running job
  EXPECT_TRUE(window.queue->removeSite(waiting));
  EXPECT_FALSE(window.queue->removeSite(waiting));
  EXPECT_TRUE(window.queue->removeSite(last));
  EXPECT_EQ(window.queue->waitingIdCount(), 0u);
  UNLOCK_QUEUE(window.queue);

  // So the dispatcher stops and reports that nothing is waiting.
  window.loop.clearPosted();
  window.loop.fireTimers();
  auto sent = QueueMessages(window.loop);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2].msg, UM_DOWNLOAD_COMPLETE);
  EXPECT_FALSE(window.loop.timers()[0]->enabled());

  release(0);
  ASSERT_TRUE(window.pumpUntil([&] { return running->done; }));
  EXPECT_TRUE(waiting->queued);
}

TEST_F(Dispatcher, WorkerCountFollowsMaxThreadsUpwardsOnly) {
  MainWindowDouble window(2, out);
  EXPECT_NE(window.queue->threadAt(1), nullptr);
  EXPECT_EQ(window.queue->threadAt(2), nullptr);

  auto setMaxThreads = [&](int n) { window.changeSettings([n](EngineSettings& s) { s.maxThreads = n; }); };
  setMaxThreads(4);
  addHeldJob(window);
  EXPECT_NE(window.queue->threadAt(3), nullptr);
  EXPECT_EQ(window.queue->threadAt(4), nullptr);

  setMaxThreads(1);
  addHeldJob(window);
  EXPECT_NE(window.queue->threadAt(3), nullptr);  // none removed

  // Out of range values still give a working queue: at least one worker, at
  // most ten, and the job is queued.
  setMaxThreads(25);
  addHeldJob(window);
  EXPECT_NE(window.queue->threadAt(9), nullptr);
  EXPECT_EQ(window.queue->waitingJobCount(), 3u);
  releaseAll();
  ASSERT_TRUE(window.runUntilAllDone());

  MainWindowDouble none(0, out);
  EXPECT_NE(none.queue->threadAt(0), nullptr);
  EXPECT_EQ(none.queue->threadAt(1), nullptr);
}

TEST_F(Dispatcher, RaisingMaxThreadsStartsWaitingJobsAtOnce) {
  MainWindowDouble window(1, out);
  for (int i = 0; i < 4; ++i) addHeldJob(window);
  window.loop.fireTimers();
  ASSERT_EQ(window.queue->waitingJobCount(), 3u);
  EXPECT_EQ(window.loop.timers()[0]->interval(), 250);  // all busy: the slow tick

  window.changeSettings([](EngineSettings& s) { s.maxThreads = 3; });
  window.queue->settingsChanged();
  ASSERT_NE(window.queue->threadAt(2), nullptr);
  EXPECT_EQ(window.loop.timers()[0]->interval(), 0);
  window.loop.fireTimers();
  EXPECT_EQ(SlotJobs(window), (std::vector<int32_t>{1, 2, 3, -1, -1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(window.queue->waitingJobCount(), 1u);
  releaseAll();
  ASSERT_TRUE(window.runUntilAllDone());
}

// Lowered while jobs run: they finish, and no job starts until fewer than
// the new number run; from then on only that many run at once.
TEST_F(Dispatcher, LoweringMaxThreadsHoldsNewStartsUntilFewerRun) {
  MainWindowDouble window(3, out);
  for (int i = 0; i < 5; ++i) addHeldJob(window);
  window.loop.fireTimers();
  ASSERT_EQ(SlotJobs(window), (std::vector<int32_t>{1, 2, 3, -1, -1, -1, -1, -1, -1, -1}));

  window.changeSettings([](EngineSettings& s) { s.maxThreads = 1; });
  window.queue->settingsChanged();
  auto busy = [&] {
    int n = 0;
    for (int slot = 0; slot < DownloadQueue::kMaxWorkers; ++slot) {
      DownloadQueueThread* thread = window.queue->threadAt(slot);
      n += thread && !thread->isSuspended();
    }
    return n;
  };
  // Two of the three end (and are acknowledged, which runs the dispatcher):
  // one still runs, so nothing starts.
  release(0);
  release(2);
  ASSERT_TRUE(window.pumpUntil([&] { return window.finishedJobs() == 2; }));
  window.loop.fireTimers();
  window.loop.deliverAll();
  EXPECT_EQ(busy(), 1);
  EXPECT_EQ(window.queue->waitingJobCount(), 2u);
  EXPECT_TRUE(window.jobs[3]->queued);

  // The last one ends: the next starts, alone.
  release(1);
  ASSERT_TRUE(window.pumpUntil([&] { return window.queue->waitingJobCount() == 1; }));
  EXPECT_FALSE(window.jobs[3]->queued);
  EXPECT_TRUE(window.jobs[4]->queued);
  EXPECT_EQ(busy(), 1);
  release(3);
  ASSERT_TRUE(window.pumpUntil([&] { return window.queue->waitingJobCount() == 0; }));
  EXPECT_EQ(window.finishedJobs(), 4);
  releaseAll();
  ASSERT_TRUE(window.runUntilAllDone());
}

// Ten jobs run at once, one on each worker; the eleventh waits for the
// first worker whose job ends.
TEST_F(Dispatcher, TenWorkersAllRunAndTheNextJobWaitsForOne) {
  MainWindowDouble window(DownloadQueue::kMaxWorkers, out);
  for (int i = 0; i < 12; ++i) addHeldJob(window);
  window.loop.fireTimers();
  EXPECT_EQ(SlotJobs(window), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  for (int slot = 0; slot < DownloadQueue::kMaxWorkers; ++slot)
    EXPECT_FALSE(window.queue->threadAt(slot)->isSuspended());
  EXPECT_EQ(window.queue->waitingJobCount(), 2u);
  EXPECT_EQ(window.loop.timers()[0]->interval(), 250);  // all busy: the slow tick

  release(6);
  ASSERT_TRUE(window.pumpUntil([&] { return window.queue->waitingJobCount() == 1; }));
  EXPECT_EQ(SlotJobs(window)[6], 11);
  releaseAll();
  ASSERT_TRUE(window.runUntilAllDone());
  for (const auto& job : window.jobs) EXPECT_EQ(window.records[job->id].finalStatus, "Done");
  EXPECT_EQ(engine_test::FilesIn(out).size(), 12u);
}

TEST_F(Dispatcher, StopDownloadsDropsWaitingJobsAndRunningOnesFinish) {
  MainWindowDouble window(2, out);
  for (int i = 0; i < 5; ++i) addHeldJob(window);
  window.loop.fireTimers();
  window.loop.clearPosted();

  window.queue->stopDownloads(false);
  EXPECT_EQ(window.queue->waitingJobCount(), 0u);
  EXPECT_EQ(window.queue->waitingIdCount(), 0u);
  auto sent = QueueMessages(window.loop);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(Same(sent[0], UM_SET_PAUSE_STATE, 0, 0));
  EXPECT_TRUE(window.loop.timers()[0]->enabled());
  window.loop.fireTimers();
  EXPECT_EQ(QueueMessages(window.loop).back().msg, UM_DOWNLOAD_COMPLETE);

  releaseAll();
  ASSERT_TRUE(window.pumpUntil([&] { return window.finishedJobs() == 2; }));
  for (int i = 0; i < 2; ++i) EXPECT_EQ(window.records[window.jobs[i]->id].finalStatus, "Done");
  for (int i = 2; i < 5; ++i) EXPECT_TRUE(window.jobs[i]->queued);

  window.queue->stopDownloads(true);
  EXPECT_FALSE(window.loop.timers()[0]->enabled());
}

TEST_F(Dispatcher, WorkersTakeJobAfterJobWithoutLosingAWakeUp) {
  platform::CountingProcessFactory instant;
  EngineEnv env;
  env.processes = &instant;
  {
    MainWindowDouble window(2, out, /*overwrite=*/false, nullptr, env);
    std::string source = WriteFile(work + "clip.avi", "source");
    for (int i = 0; i < 150; ++i) window.addJob(source, "true", "-i @INPUT@ @OUTPUT@");
    bool allDone = window.runUntilAllDone(std::chrono::seconds(120));
    EXPECT_TRUE(allDone) << window.finishedJobs() << " of 150 done";
    for (const auto& job : window.jobs) EXPECT_EQ(window.records[job->id].doneReports, 1);
  }
  EXPECT_EQ(instant.created.load(), 150);
  EXPECT_EQ(engine_test::FilesIn(out).size(), 150u);
}

// Stopping one job: the running one ends as "Stopped" without output and its
// worker goes on with the next; a waiting job is not a worker's to stop; a
// job that finished before the stop arrived stays done, and the stop does
// not reach the job its worker takes after it.
TEST_F(Dispatcher, StopEndsTheRunningJobAndTheWorkerGoesOn) {
  MainWindowDouble window(1, out);
  MyVideo* running = addHeldJob(window);
  MyVideo* waiting = addHeldJob(window);
  ASSERT_TRUE(window.pumpUntil([&] { return !window.records[running->id].reports.empty(); }));
  EXPECT_FALSE(window.queue->stopJob(waiting));
  EXPECT_TRUE(window.queue->stopJob(running));
  ASSERT_TRUE(window.pumpUntil([&] { return running->done; }));
  EXPECT_EQ(window.records[running->id].finalStatus, "Stopped");
  EXPECT_EQ(window.records[running->id].doneReports, 1);

  ASSERT_TRUE(window.pumpUntil([&] { return SlotJobs(window)[0] == waiting->id; }));
  release(1);
  ASSERT_TRUE(window.pumpUntil([&] { return waiting->done; }));
  EXPECT_EQ(window.records[waiting->id].finalStatus, "Done");

  // Finished, but the main window has not seen it yet.
  window.acknowledge = false;
  MyVideo* finishing = addHeldJob(window);
  release(2);
  ASSERT_TRUE(window.pumpUntil([&] { return finishing->done; }));
  EXPECT_TRUE(window.queue->stopJob(finishing));
  window.pumpUntil([] { return false; }, std::chrono::seconds(0));
  EXPECT_EQ(window.records[finishing->id].finalStatus, "Done");
  EXPECT_EQ(window.records[finishing->id].doneReports, 1);
  window.queue->threadInfoAt(0)->locked_cleanupAllocatedData();
  window.acknowledge = true;

  MyVideo* next = addHeldJob(window);
  release(3);
  ASSERT_TRUE(window.runUntilAllDone());
  EXPECT_EQ(window.records[next->id].finalStatus, "Done");
  EXPECT_EQ(engine_test::FilesIn(out), (std::vector<std::string>{"clip1.mp4", "clip2.mp4", "clip3.mp4"}));
}

}  // namespace
