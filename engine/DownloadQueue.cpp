#include "engine/DownloadQueue.h"

#include "core/DebugLog.h"
#include "core/Messages.h"
#include "platform/Process.h"

#include <algorithm>
#include <chrono>
#include <exception>

#define TICK_LOG(format, ...)                                                                                         \
  DebugLog(LOG_GENERAL, "DownloadQueue::DownloadQueueThread::OnQueueTimer[%p:%d]: " format, static_cast<void*>(this), \
           __LINE__ __VA_OPT__(, ) __VA_ARGS__)

namespace {

// How long the destructor gives running jobs to end after their converters
// were told to stop.
constexpr int kShutdownWaitMs = 3000;

EngineEnv WithProbe(std::shared_ptr<platform::MediaProbe> probe) {
  EngineEnv env;
  env.probe = std::move(probe);
  return env;
}

}  // namespace

DownloadQueue::DownloadQueue(platform::EventLoop& loop) : DownloadQueue(loop, SystemEngineEnv()) {}

DownloadQueue::DownloadQueue(platform::EventLoop& loop, std::shared_ptr<platform::MediaProbe> probe)
    : DownloadQueue(loop, WithProbe(std::move(probe))) {}

DownloadQueue::DownloadQueue(platform::EventLoop& loop, EngineEnv environment, int firstWorker)
    : loop(loop), env(environment.resolved()), firstWorker(firstWorker) {
  // The lock cannot fail to be created, so the queue always gets its timer
  // and workers, and the warning for a queue without them is never shown.
  queueTimer = loop.createTimer();
  createWorkers(readMaxThreads());
  queueTimer->setInterval(kDispatchIntervalMs);
  queueTimer->setEnabled(false);
  queueTimer->setHandler([this] { OnQueueTimer(); });
}

DownloadQueue::~DownloadQueue() {
  endConversions(kShutdownWaitMs);
  queueTimer.reset();
  for (int i = 0; i < kMaxWorkers; ++i) {
    threads[i].reset();  // joins the thread, which uses its state until then
    threadInfo[i].reset();
  }
}

DownloadQueueThreadInfo* DownloadQueue::threadInfoAt(int slot) const {
  return slot >= 0 && slot < kMaxWorkers ? threadInfo[slot].get() : nullptr;
}

DownloadQueueThread* DownloadQueue::threadAt(int slot) const {
  return slot >= 0 && slot < kMaxWorkers ? threads[slot].get() : nullptr;
}

bool DownloadQueue::anyWorkerBusy() const {
  for (const auto& thread : threads)
    if (thread && !thread->isSuspended()) return true;
  return false;
}

bool DownloadQueue::workerNames(int32_t id) const {
  for (const auto& info : threadInfo)
    if (info && info->locked_getSiteID() == id) return true;
  return false;
}

int DownloadQueue::readMaxThreads() const {
  // Outside 1..10 the queue would convert nothing at all (0 or fewer workers,
  // or more than the ten slots, which stops addSite from queueing).
  return std::clamp<int32_t>(env.settings().maxThreads, 1, kMaxWorkers);
}

void DownloadQueue::createWorkers(int count) {
  for (int i = 0; i < count && i < kMaxWorkers; ++i) {
    if (threads[i]) continue;
    threadInfo[i] = std::make_unique<DownloadQueueThreadInfo>(firstWorker + i, &loop, env.clock);
    // The acknowledgement is what frees a worker: waiting jobs need not wait
    // for the next tick.
    threadInfo[i]->setOnAcknowledged([this] { dispatchSoon(); });
    threads[i] = std::make_unique<DownloadQueueThread>(threadInfo[i].get(), env);
  }
}

void DownloadQueue::dispatchSoon() {
  LockQueue(__FILE_NAME__, __LINE__);
  bool waiting = !queue.empty();
  UnlockQueue(__FILE_NAME__, __LINE__);
  // With nothing waiting a tick would only repeat the last report (and post
  // another UM_DOWNLOAD_COMPLETE).
  if (waiting) tickOnNextTurn();
}

void DownloadQueue::tickOnNextTurn() {
  queueTimer->setInterval(0);
  queueTimer->setEnabled(true);
}

bool DownloadQueue::LockQueue(const char* file, int line) {
  DebugLog(LOG_QUEUE_LOCK, "DownloadQueue::LockQueue: BEGIN Lock [%p] (%s:%d)", static_cast<void*>(&Mutex_Queue), file,
           line);
  // Waiting without a time limit on this lock cannot fail, so the FAILED
  // line of a handle-based lock is never written.
  Mutex_Queue.lock();
  DebugLog(LOG_QUEUE_LOCK, "DownloadQueue::LockQueue: END Lock [%p] (%s:%d)", static_cast<void*>(&Mutex_Queue), file,
           line);
  return true;
}

bool DownloadQueue::UnlockQueue(const char* file, int line) {
  DebugLog(LOG_QUEUE_LOCK, "DownloadQueue::UnlockQueue: BEGIN Lock [%p] (%s:%d)", static_cast<void*>(&Mutex_Queue),
           file, line);
  Mutex_Queue.unlock();
  DebugLog(LOG_QUEUE_LOCK, "DownloadQueue::UnlockQueue: END Lock [%p] (%s:%d)", static_cast<void*>(&Mutex_Queue), file,
           line);
  return true;
}

DownloadQueue::LockScope::LockScope(DownloadQueue* queue, const char* file, int line) NO_THREAD_SAFETY_ANALYSIS
    : queue_(queue),
      file_(file),
      line_(line) {
  if (queue_) queue_->LockQueue(file_, line_);
}

DownloadQueue::LockScope::~LockScope() NO_THREAD_SAFETY_ANALYSIS {
  if (queue_) queue_->UnlockQueue(file_, line_);
}

size_t DownloadQueue::waitingJobCount() {
  LockQueue(__FILE_NAME__, __LINE__);
  size_t count = queue.size();
  UnlockQueue(__FILE_NAME__, __LINE__);
  return count;
}

size_t DownloadQueue::waitingIdCount() {
  LockQueue(__FILE_NAME__, __LINE__);
  size_t count = waitingIds.size();
  UnlockQueue(__FILE_NAME__, __LINE__);
  return count;
}

bool DownloadQueue::addSite(MyVideo* job) {
  // Read before the queue lock: the two are never held together.
  createWorkers(readMaxThreads());

  LockQueue(__FILE_NAME__, __LINE__);
  auto count = static_cast<int32_t>(waitingIds.size());
  // find, never operator[]: a lookup must not leave an entry behind.
  auto it = waitingIds.find(job->id);
  bool alreadyWaiting = it != waitingIds.end() && it->second;
  if (!alreadyWaiting) ++count;
  showActiveDownloadCount(count);
  if (alreadyWaiting) {
    DebugLog(LOG_GENERAL, "DownloadQueue::DownloadQueueThread::addSite[%p]: ALREADY QUEUED - Not adding",
             static_cast<void*>(this));
  } else {
    queue.push_back(job);
    waitingIds[job->id] = true;
  }
  UnlockQueue(__FILE_NAME__, __LINE__);

  // At once rather than at the next 250 ms step; a burst of adds still runs
  // one tick.
  tickOnNextTurn();
  return true;
}

bool DownloadQueue::removeSite(MyVideo* job) {
  auto id = waitingIds.find(job->id);
  if (id == waitingIds.end() || !id->second) return false;
  // From the newest: "Clear queued" takes the list from its end, so the job
  // is found at once however long the queue is.
  auto entry = std::find(queue.rbegin(), queue.rend(), job);
  if (entry == queue.rend() || !job->queued) return false;
  waitingIds.erase(id);
  queue.erase(std::next(entry).base());
  return true;
}

bool DownloadQueue::stopJob(const MyVideo* job) {
  LockQueue(__FILE_NAME__, __LINE__);
  bool told = false;
  for (int i = 0; i < kMaxWorkers; ++i) {
    // A worker holds its job copy from the hand-over until the main window
    // has seen the job end, and nothing else can start on it meanwhile.
    if (!threads[i] || !threadInfo[i] || !threadInfo[i]->locked_checkIfHasVideoCopy()) continue;
    if (threadInfo[i]->locked_getSiteID() != job->id) continue;
    DebugLog(LOG_GENERAL, "DownloadQueue::stopJob: job %d runs on worker %d, stopping it", job->id, i);
    threads[i]->requestStop();
    told = true;
  }
  UnlockQueue(__FILE_NAME__, __LINE__);
  return told;
}

void DownloadQueue::stopDownloads(bool shutdown) {
  LockQueue(__FILE_NAME__, __LINE__);
  queue.clear();
  waitingIds.clear();
  loop.post(UM_SET_PAUSE_STATE, 0, 0);
  for (const auto& info : threadInfo) {
    if (info) info->locked_setShutdown(shutdown);
  }
  queueTimer->setInterval(kDispatchIntervalMs);
  queueTimer->setEnabled(!shutdown);
  UnlockQueue(__FILE_NAME__, __LINE__);
}

void DownloadQueue::settingsChanged() {
  createWorkers(readMaxThreads());
  dispatchSoon();
}

int DownloadQueue::showActiveDownloadCount(int32_t count) {
  DebugLog(LOG_GENERAL, "DownloadQueue::showActiveDownloadCount: BEGIN");
  int busy = 0;
  for (const auto& thread : threads) {
    if (thread && !thread->isSuspended()) ++busy;
  }
  loop.post(UM_SHOW_ACTIVE_COUNT, count, busy);
  DebugLog(LOG_GENERAL, "DownloadQueue::showActiveDownloadCount: END");
  return busy;
}

void DownloadQueue::OnQueueTimer() {
  TICK_LOG("BEGIN");
  queueTimer->setEnabled(false);
  // Read on every tick, before the queue lock (the two are never held
  // together): a lower value in the settings holds new starts back at once.
  const int allowed = readMaxThreads();
  LockQueue(__FILE_NAME__, __LINE__);
  try {
    loop.post(UM_SET_STOP_STATE, static_cast<int32_t>(waitingIds.size()), 0);
    dispatchWaitingJobs(allowed);
    TICK_LOG("Loop done");
    auto waiting = static_cast<int32_t>(waitingIds.size());
    showActiveDownloadCount(waiting);
    if (waiting != 0) {
      // Every worker is busy: the next acknowledgement dispatches at once,
      // and this slower tick keeps the counts fresh meanwhile.
      queueTimer->setInterval(kDispatchIntervalMs);
      queueTimer->setEnabled(true);
    } else {
      loop.post(UM_DOWNLOAD_COMPLETE, DownloadQueueThread::finishedCount.exchange(0), 0);
    }
  } catch (const std::exception& e) {
    // A failed tick is dropped; the next addSite starts the timer again.
    TICK_LOG("tick failed: %s", e.what());
  } catch (...) {
    TICK_LOG("tick failed");
  }
  UnlockQueue(__FILE_NAME__, __LINE__);
  TICK_LOG("END");
}

void DownloadQueue::dispatchWaitingJobs(int allowed) {
  if (queue.empty()) return;
  // Workers are never removed, so after the setting was lowered more of them
  // exist than may run: the ones still busy finish their jobs, and no job
  // starts until fewer than the setting run. A worker whose end the window
  // has not acknowledged yet still counts as busy.
  int busy = 0;
  for (int i = 0; i < kMaxWorkers; ++i) {
    if (threads[i] && (!threads[i]->isSuspended() || threadInfo[i]->locked_checkIfHasVideoCopy())) ++busy;
  }
  MyVideo* job = queue.front();
  TICK_LOG("Check if a thread is free for a new download (%d busy, %d allowed)", busy, allowed);
  for (int i = 0; i < kMaxWorkers && job && busy < allowed; ++i) {
    try {
      DownloadQueueThread* thread = threads[i].get();
      if (!thread) continue;
      bool suspended = thread->isSuspended();
      bool hasCopy = threadInfo[i]->locked_checkIfHasVideoCopy();
      TICK_LOG("Thread %d. Suspended? %s. HasVideoCopy? %s", i, suspended ? "yes" : "no", hasCopy ? "yes" : "no");
      if (suspended && !hasCopy) {
        TICK_LOG("Found a free thread");
        thread->handleSite(job);
        ++busy;
        waitingIds.erase(job->id);
        queue.pop_front();
        job = queue.empty() ? nullptr : queue.front();
      }
    } catch (const std::exception& e) {
      // One worker that cannot be checked or started must not stop the
      // others from getting jobs.
      TICK_LOG("Thread %d could not take the job: %s", i, e.what());
    } catch (...) {
      TICK_LOG("Thread %d could not take the job", i);
    }
  }
}

bool DownloadQueue::endConversions(int waitMs) {
  DebugLog(LOG_GENERAL, "DownloadQueue::endConversions: BEGIN");
  queueTimer->setEnabled(false);
  for (const auto& thread : threads) {
    if (thread) thread->requestStop();
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(waitMs, 0));
  bool allIdle = true;
  for (const auto& thread : threads) {
    if (thread && !thread->waitUntilSuspended(deadline)) allIdle = false;
  }
  if (!allIdle) {
    // A worker still busy is where a stop does not reach (probing a file, a
    // slow disk): every child process still alive goes now, so none
    // outlives the program.
    DebugLog(LOG_GENERAL, "DownloadQueue::endConversions: workers still busy, killing every converter left");
    platform::KillAllChildren();
  }
  DebugLog(LOG_GENERAL, "DownloadQueue::endConversions: END (%s)", allIdle ? "all idle" : "some still running");
  return allIdle;
}
