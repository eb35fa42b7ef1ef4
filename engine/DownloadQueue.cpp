#include "engine/DownloadQueue.h"

#include "core/Configuration.h"
#include "core/DebugLog.h"
#include "core/Messages.h"
#include "engine/ConverterCommand.h"
#include "platform/FfprobeMediaProbe.h"

#include <algorithm>
#include <chrono>

#define TICK_LOG(format, ...)                                                                                         \
  DebugLog(LOG_GENERAL, "DownloadQueue::DownloadQueueThread::OnQueueTimer[%p:%d]: " format, static_cast<void*>(this), \
           __LINE__ __VA_OPT__(, ) __VA_ARGS__)

namespace {

constexpr int kDispatchIntervalMs = 250;
// How long the destructor gives running jobs to end after their converters
// were told to stop.
constexpr int kShutdownWaitMs = 3000;

// ffprobe comes with ffmpeg, so it is looked for where the converter is.
std::shared_ptr<platform::MediaProbe> SystemMediaProbe() {
  std::string ffprobe = FindConverter("ffprobe", ProgramFolder());
  if (ffprobe.empty()) {
    DebugLog(LOG_GENERAL, "DownloadQueue: ffprobe not found, outputs are only checked for being non-empty");
    return nullptr;
  }
  return std::make_shared<platform::FfprobeMediaProbe>(ffprobe);
}

}  // namespace

DownloadQueue::DownloadQueue(platform::EventLoop& loop) : DownloadQueue(loop, SystemMediaProbe()) {}

DownloadQueue::DownloadQueue(platform::EventLoop& loop, std::shared_ptr<platform::MediaProbe> probe)
    : loop(loop), probe(std::move(probe)) {
  // A std::recursive_timed_mutex cannot fail to be created, so the queue
  // always gets its timer and workers ("DOWNLOADQUEUE_29" never applies).
  queueTimer = loop.createTimer();
  createWorkers(ReadMaxThreads());
  queueTimer->setInterval(kDispatchIntervalMs);
  queueTimer->setEnabled(false);
  queueTimer->setHandler([this] { OnQueueTimer(); });
}

DownloadQueue::~DownloadQueue() {
  endConversions(kShutdownWaitMs);
  queueTimer.reset();
  for (int i = 0; i < kMaxWorkers; ++i) {
    delete threads[i];  // joins the thread, which uses its state until then
    threads[i] = nullptr;
    delete threadInfo[i];
    threadInfo[i] = nullptr;
  }
}

int DownloadQueue::ReadMaxThreads() {
  PREFS_LOCK();
  int32_t value = Config().prefs.MaxThreads;
  PREFS_UNLOCK();
  // Outside 1..10 the queue would convert nothing at all (0 or fewer workers,
  // or more than the ten slots, which stops addSite from queueing).
  return std::clamp<int32_t>(value, 1, kMaxWorkers);
}

void DownloadQueue::createWorkers(int count) {
  for (int i = 0; i < count && i < kMaxWorkers; ++i) {
    if (threads[i]) continue;
    threadInfo[i] = new DownloadQueueThreadInfo(i, &loop);
    threads[i] = new DownloadQueueThread(threadInfo[i], probe);
  }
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

bool DownloadQueue::addSite(MyVideo* job) {
  // Read before the queue lock: the two are never held together.
  createWorkers(ReadMaxThreads());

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

  queueTimer->setEnabled(true);
  return true;
}

bool DownloadQueue::removeSite(MyVideo* job) {
  auto id = waitingIds.find(job->id);
  if (id == waitingIds.end() || !id->second) return false;
  auto entry = std::find(queue.begin(), queue.end(), job);
  if (entry == queue.end() || !job->queued) return false;
  waitingIds.erase(id);
  queue.erase(entry);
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
  for (DownloadQueueThreadInfo* info : threadInfo) {
    if (info) info->locked_setShutdown(shutdown);
  }
  queueTimer->setEnabled(!shutdown);
  UnlockQueue(__FILE_NAME__, __LINE__);
}

int DownloadQueue::showActiveDownloadCount(int32_t count) {
  DebugLog(LOG_GENERAL, "DownloadQueue::showActiveDownloadCount: BEGIN");
  int busy = 0;
  for (DownloadQueueThread* thread : threads) {
    if (thread && !thread->isSuspended()) ++busy;
  }
  loop.post(UM_SHOW_ACTIVE_COUNT, count, busy);
  DebugLog(LOG_GENERAL, "DownloadQueue::showActiveDownloadCount: END");
  return busy;
}

void DownloadQueue::OnQueueTimer() {
  TICK_LOG("BEGIN");
  queueTimer->setEnabled(false);
  LockQueue(__FILE_NAME__, __LINE__);
  try {
    loop.post(UM_SET_STOP_STATE, static_cast<int32_t>(waitingIds.size()), 0);
    if (!queue.empty()) {
      MyVideo* job = queue.front();
      TICK_LOG("Check if a thread is free for a new download");
      for (int i = 0; i < kMaxWorkers && job; ++i) {
        try {
          DownloadQueueThread* thread = threads[i];
          if (!thread) continue;
          bool suspended = thread->isSuspended();
          bool hasCopy = threadInfo[i]->locked_checkIfHasVideoCopy();
          TICK_LOG("Thread %d. Suspended? %s. HasVideoCopy? %s", i, suspended ? "yes" : "no", hasCopy ? "yes" : "no");
          if (suspended && !hasCopy) {
            TICK_LOG("Found a free thread");
            thread->handleSite(job);
            waitingIds.erase(job->id);
            queue.pop_front();
            job = queue.empty() ? nullptr : queue.front();
          }
        } catch (...) {
          // One worker that cannot be checked or started must not stop the
          // others from getting jobs.
        }
      }
    }
    TICK_LOG("Loop done");
    auto waiting = static_cast<int32_t>(waitingIds.size());
    showActiveDownloadCount(waiting);
    if (waiting != 0) {
      queueTimer->setEnabled(true);
    } else {
      loop.post(UM_DOWNLOAD_COMPLETE, DownloadQueueThread::finishedCount.exchange(0), 0);
    }
  } catch (...) {
    // A failed tick is dropped; the next addSite starts the timer again.
  }
  UnlockQueue(__FILE_NAME__, __LINE__);
  TICK_LOG("END");
}

bool DownloadQueue::endConversions(int waitMs) {
  DebugLog(LOG_GENERAL, "DownloadQueue::endConversions: BEGIN");
  queueTimer->setEnabled(false);
  for (DownloadQueueThread* thread : threads) {
    if (thread) thread->requestStop();
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(waitMs, 0));
  bool allIdle = true;
  for (DownloadQueueThread* thread : threads) {
    if (thread && !thread->waitUntilSuspended(deadline)) allIdle = false;
  }
  DebugLog(LOG_GENERAL, "DownloadQueue::endConversions: END (%s)", allIdle ? "all idle" : "some still running");
  return allIdle;
}
