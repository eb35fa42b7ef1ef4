#pragma once

#include "engine/DownloadQueueThreadInfo.h"
#include "engine/EngineEnv.h"
#include "engine/MyVideo.h"
#include "engine/OutputFile.h"
#include "platform/MediaProbe.h"
#include "platform/Mutex.h"
#include "platform/Process.h"
#include "platform/ThreadAnnotations.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// One worker: a thread that converts one job at a time by running the
// converter as a child process and following its output, and sleeps
// (counts as suspended) between jobs. Created suspended; the first
// handleSite starts the thread. Only the queue's dispatcher hands it jobs.
class DownloadQueueThread {
 public:
  // info is the state of the same slot; the queue owns both and keeps info
  // alive for as long as this thread. env gives the processes, the settings
  // and the probe (empty members: the real ones; without a probe an output is
  // only checked for being a non-empty file).
  explicit DownloadQueueThread(DownloadQueueThreadInfo* info, const EngineEnv& env = {});
  // Ends a running conversion, ends the loop and joins the thread.
  ~DownloadQueueThread();
  DownloadQueueThread(const DownloadQueueThread&) = delete;
  DownloadQueueThread& operator=(const DownloadQueueThread&) = delete;

  // User-interface thread, for a suspended worker without a job copy: resets
  // the state, hands it the job and wakes the thread.
  void handleSite(MyVideo* job);

  // True while the thread is not running a job: not started yet, done with
  // its job (set just before it reports the end, so the acknowledgement
  // finds it free), waiting for the next job, or its loop has ended.
  // Readable without any lock.
  bool isSuspended() const { return suspended.load(std::memory_order_acquire); }

  // Asks the running job, if any, to end now: its converter's process group
  // is ended and the job ends as "Stopped" without output. A job
  // handed over later is not affected. Any thread.
  void requestStop();
  // Waits until the thread is suspended or the deadline passes; true when it
  // is suspended.
  bool waitUntilSuspended(std::chrono::steady_clock::time_point deadline);

  // Jobs that got past ConvertVideoFile's first check since the dispatcher
  // last reported (it reads and resets it). Shared by all workers.
  static std::atomic<int32_t> finishedCount;

  // The thread body and the conversion itself; public for the dispatcher's
  // trace and for tests, run only on this worker's thread.
  void Execute();
  void ConvertVideoFile();
  // Chooses a free output name for source in folder (which ends in "/") and
  // holds it for this job until the job ends. A name that reaches the
  // source itself, a folder, or a file written since this run began (another
  // run's output, or this run's own) is passed over for the next free
  // "name_N". False with error set when the folder cannot be made.
  bool chooseDestination(const std::string& source, const std::string& ext, const std::string& folder, bool overwrite,
                         std::string& destination, std::string& error);
  // The name chooseDestination tries first: folder + the source's name with
  // ext in place of its extension.
  static std::string firstDestinationName(const std::string& source, const std::string& ext, const std::string& folder);

 private:
  enum class RunOutcome { NotStarted, Finished, Stopped, Stalled, Lost };
  struct ConverterRun {
    RunOutcome outcome = RunOutcome::Finished;
    std::string startError;    // NotStarted: why
    std::string lastMessage;   // the converter's last message line
    std::string firstError;    // its first line that reads as an error
    std::string writeFailure;  // ConverterOutput::writeFailure()
    platform::ExitStatus status;
  };
  // One job as it goes through the steps of ConvertVideoFile.
  struct Job;

  void resume();
  void suspendSelf();
  // Counts the worker as free for the dispatcher, unless a new job was
  // already handed over.
  void markIdle();
  bool isTerminated();
  void endJobAfterError(const std::string& what);
  // Marks the worker idle and tells the main window that the job ended.
  void reportJobEnded();

  // The steps of one job, in order; each but the last ends the job's
  // chances with job.fail(why) and leaves the later ones nothing to do.
  void prepareJob(Job& job);      // settings, converter, source check, output name
  void planConversion(Job& job);  // probe, device decisions, argument vector
  void runConversion(Job& job);   // the converter, judged by its end and its words
  // A size limit: how the source fits under it, or why it cannot.
  void planForSize(Job& job);
  // A preview: the stretch to convert, and the source seen as that stretch.
  void cutStretch(Job& job);
  // The name the output's name is made from: a preview's is told apart.
  static std::string namingSource(const Job& job);
  // An encode at the size plan's rates, in two passes where the encoder
  // has them.
  void runSizedPasses(Job& job);
  // One run of the converter, its progress shown as the share of the job's
  // bar from progressFrom; false (and the job failed) when it did not end well.
  bool runPass(Job& job, const std::vector<std::string>& argv, double progressFrom, double progressShare);
  void checkOutput(Job& job);                // the finished file is what was asked for
  void commitOutput(Job& job);               // the temporary file takes the final name
  void keepCommandWhenSourceGone(Job& job);  // the command line, when the source is gone
  void finishJob(Job& job);                  // the final status and the end report
  // --resume: the output of an earlier run of this source with these
  // choices, found in the folder's record (no file read) or, without a
  // record, under the first name and checked against the source (after its
  // probe). Either ends the job as already converted.
  bool findRecordedOutput(Job& job);
  void findUnrecordedOutput(Job& job);
  // Adds the job's output to the folder's record.
  void recordOutput(Job& job);

  // True when a file with this identity was last changed before this run
  // began: only such a file may be overwritten.
  bool ChangedBeforeRunStart(const platform::FileIdentity& id) const;
  // Runs the converter and follows its output until it has ended, was
  // stopped, or printed nothing for stallLimit.
  ConverterRun runConverter(const std::vector<std::string>& argv, std::chrono::milliseconds stallLimit,
                            int passedFd = -1, double progressFrom = 0, double progressShare = 1);
  // Why the converter's finished output at path cannot be put in place, in
  // plain words; empty when it can.
  // Its length, when read, goes to seconds.
  std::string probeOutputProblem(const std::string& path, const std::optional<platform::MediaInfo>& source,
                                 const std::string& cmd, std::optional<double>* seconds = nullptr);

  DownloadQueueThreadInfo* const threadInfo;
  const EngineEnv env;  // resolved: every member set but maybe the probe

  platform::Mutex wakeMutex;
  platform::CondVar wakeCondition;
  int pendingWakeups GUARDED_BY(wakeMutex) = 0;  // resumes not yet consumed by a suspension
  bool terminated GUARDED_BY(wakeMutex) = false;
  std::atomic<bool> suspended{true};
  std::atomic<bool> stopRequested{false};
  std::thread thread;

  // The converter now running, so requestStop can wake its worker at once.
  platform::Mutex runningMutex;
  platform::Process* running GUARDED_BY(runningMutex) = nullptr;

  // Only the worker's own thread touches these.
  DestinationReservation reservation;
  // With overwrite on: the file that was under the chosen name before this
  // run began, which the output may replace. Empty: replace nothing.
  std::optional<platform::FileIdentity> replaceable;
  bool jobCounted = false;
};
