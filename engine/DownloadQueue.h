#pragma once

#include "engine/DownloadQueueThread.h"
#include "engine/DownloadQueueThreadInfo.h"
#include "engine/EngineEnv.h"
#include "engine/MyVideo.h"
#include "platform/EventLoop.h"
#include "platform/RecursiveLock.h"
#include "platform/ThreadAnnotations.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

// The jobs waiting for conversion and the fixed pool of up to ten workers
// that convert them. Every operation runs on the user-interface thread. The
// dispatcher (a timer of the event loop) hands the oldest waiting job to the
// lowest free worker while fewer workers are busy than maxThreads, read at
// every dispatch, allows. It runs on the next turn of the loop after a job is
// added, after the main window acknowledged a finished job (which frees its
// worker) and after the settings changed; while jobs wait for a busy worker it
// also ticks every 250 ms, and while nothing waits it is off. Workers never
// call into the queue; they report to the main window by posting messages
// through the same loop.
class DownloadQueue {
 public:
  static constexpr int kMaxWorkers = 10;
  static constexpr int kDispatchIntervalMs = 250;

  // Creates maxThreads workers (clamped to 1..10); loop must outlive the
  // queue. The workers start processes, read the time and the settings, and
  // check sources and outputs through env (empty members: the real ones).
  // firstWorker numbers the workers in their messages (the message's
  // wParam): a second queue beside the window's main one (the previews')
  // starts after its slots.
  DownloadQueue(platform::EventLoop& loop, EngineEnv env, int firstWorker = 0);
  // The real world (SystemEngineEnv(): norvale-probe, else ffprobe).
  explicit DownloadQueue(platform::EventLoop& loop);
  // The real world with the given probe (null: outputs are only checked for
  // being non-empty files).
  DownloadQueue(platform::EventLoop& loop, std::shared_ptr<platform::MediaProbe> probe);
  // Ends running conversions (as endConversions) and the worker threads.
  ~DownloadQueue();
  DownloadQueue(const DownloadQueue&) = delete;
  DownloadQueue& operator=(const DownloadQueue&) = delete;

  // The queue lock, re-entrant. Callers pass their own place for the trace.
  bool LockQueue(const char* file, int line) ACQUIRE(Mutex_Queue);
  bool UnlockQueue(const char* file, int line) RELEASE(Mutex_Queue);
  // Holds the queue lock until the end of the scope. A null queue (a window
  // whose queue could not be made) holds nothing; the check is told the
  // lock is held either way, as it cannot follow the condition, and a
  // caller touches the queue only through the same pointer.
  class SCOPED_CAPABILITY LockScope {
   public:
    LockScope(DownloadQueue* queue, const char* file, int line) ACQUIRE(queue->Mutex_Queue);
    ~LockScope() RELEASE();
    LockScope(const LockScope&) = delete;
    LockScope& operator=(const LockScope&) = delete;

   private:
    DownloadQueue* const queue_;
    const char* const file_;
    const int line_;
  };

  // Appends a job unless it is already waiting, and starts the dispatcher.
  bool addSite(MyVideo* job);
  // Takes a still waiting job out of the queue; false when it is not waiting
  // (for instance because it already started). The caller holds the lock.
  bool removeSite(MyVideo* job) REQUIRES(Mutex_Queue);
  // Ends job's conversion if a worker is running it: its converter's process
  // group is ended and the job ends as "Stopped" without output; the worker
  // then takes the next job. False when no worker holds the job.
  bool stopJob(const MyVideo* job);
  // Drops every waiting job and passes the shut-down flag to every worker.
  // Running conversions go on.
  void stopDownloads(bool shutdown);
  // The settings changed: a higher maxThreads adds workers now, and waiting
  // jobs are dispatched to them at once. A lower one needs nothing here:
  // every dispatch reads it, and starts no job while that many or more run.
  void settingsChanged();
  // Posts UM_SHOW_ACTIVE_COUNT (count, busy workers); returns busy workers.
  int showActiveDownloadCount(int32_t count);
  // One dispatcher tick.
  void OnQueueTimer();

  // For closing the window and for Ctrl+C in headless mode: switches the
  // dispatcher off, ends the converters this queue started (their process
  // groups, nobody else's), so each running job ends as "Stopped"
  // without output, and waits at most waitMs for the workers to finish that.
  // Waiting jobs stay queued (stopDownloads drops them). True when every
  // worker was idle again in time; otherwise every converter still alive is
  // killed, so none outlives the program.
  bool endConversions(int waitMs);

  // The state and the thread of worker slot; null for an empty slot or one
  // outside 0..kMaxWorkers-1. Slots fill lowest first and are never emptied,
  // so a pointer stays good for the queue's life. The UI thread's.
  DownloadQueueThreadInfo* threadInfoAt(int slot) const;
  DownloadQueueThread* threadAt(int slot) const;
  // Whether any worker is running a job.
  bool anyWorkerBusy() const;
  // Whether a worker's slot names job id: the job it runs, or its last one
  // until it takes the next.
  bool workerNames(int32_t id) const;

  // Jobs waiting, and entries of the id map (what the dispatcher reports).
  size_t waitingJobCount();
  size_t waitingIdCount();

 private:
  int readMaxThreads() const;
  void createWorkers(int count);
  // Runs the dispatcher on the next turn of the loop when a job waits.
  void dispatchSoon();
  // Runs the dispatcher on the next turn of the loop.
  void tickOnNextTurn();
  // Starts waiting jobs on free workers while fewer than allowed are busy;
  // the caller holds the queue lock.
  void dispatchWaitingJobs(int allowed) REQUIRES(Mutex_Queue);

  platform::EventLoop& loop;
  const EngineEnv env;  // resolved: no empty member but the probe
  const int firstWorker;
  // Slot i holds worker i; a thread uses its state until it is joined, so
  // the states are declared first and outlive the threads.
  std::unique_ptr<DownloadQueueThreadInfo> threadInfo[kMaxWorkers];
  std::unique_ptr<DownloadQueueThread> threads[kMaxWorkers];
  // Guards queue, waitingIds and each whole dispatcher tick. Only ever taken
  // on the event loop's thread (the dispatcher, the window's handlers); it
  // stays a lock because its trace shows who held it.
  platform::RecursiveLock Mutex_Queue;
  std::unique_ptr<platform::Timer> queueTimer;
  std::deque<MyVideo*> queue GUARDED_BY(Mutex_Queue);
  std::map<int32_t, bool> waitingIds GUARDED_BY(Mutex_Queue);
};

// Shorthands that pass the caller's place to the queue lock's trace.
#define LOCK_QUEUE(q) (q)->LockQueue(__FILE_NAME__, __LINE__)
#define UNLOCK_QUEUE(q) (q)->UnlockQueue(__FILE_NAME__, __LINE__)
