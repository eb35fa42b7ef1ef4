#pragma once

#include "engine/DownloadQueueThreadInfo.h"
#include "engine/MyVideo.h"
#include "engine/OutputFile.h"
#include "platform/MediaProbe.h"
#include "platform/Process.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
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
  // alive for as long as this thread. probe checks sources and finished
  // outputs; without one an output is only checked for being a non-empty
  // file.
  explicit DownloadQueueThread(DownloadQueueThreadInfo* info, std::shared_ptr<platform::MediaProbe> probe = nullptr);
  // Ends a running conversion, ends the loop and joins the thread.
  ~DownloadQueueThread();
  DownloadQueueThread(const DownloadQueueThread&) = delete;
  DownloadQueueThread& operator=(const DownloadQueueThread&) = delete;

  // User-interface thread, for a suspended worker without a job copy: resets
  // the state, hands it the job and wakes the thread.
  void handleSite(MyVideo* job);

  // True while the thread is not running a job: not started yet, waiting for
  // the next job, or its loop has ended. Readable without any lock.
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
  // holds it for this job until the job ends. False with error set when no
  // name may be used: the name is the source itself.
  bool getDestinationName(const std::string& source, const std::string& ext, const std::string& folder, bool overwrite,
                          std::string& destination, std::string& error);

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

  void resume();
  void suspendSelf();
  bool isTerminated();
  void endJobAfterError(const std::string& what);
  // Runs the converter and follows its output until it has ended, was
  // stopped, or printed nothing for stallLimit.
  ConverterRun runConverter(const std::vector<std::string>& argv, std::chrono::milliseconds stallLimit);
  // Why the converter's finished output at path cannot be put in place, in
  // plain words; empty when it can.
  std::string verifyOutput(const std::string& path, const std::optional<platform::MediaInfo>& source,
                           const std::string& cmd);

  DownloadQueueThreadInfo* const threadInfo;
  const std::shared_ptr<platform::MediaProbe> probe;

  std::mutex wakeMutex;
  std::condition_variable wakeCondition;
  int pendingWakeups = 0;  // resumes not yet consumed by a suspension
  bool terminated = false;
  std::atomic<bool> suspended{true};
  std::atomic<bool> stopRequested{false};
  std::thread thread;

  // Only the worker's own thread touches these.
  DestinationReservation reservation;
  bool jobCounted = false;
};
