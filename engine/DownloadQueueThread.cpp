#include "engine/DownloadQueueThread.h"

#include "core/DebugLog.h"
#include "core/Messages.h"
#include "platform/Clock.h"

#include <exception>

#define EXECUTE_LOG(format, ...)                                                    \
  DebugLog(LOG_GENERAL, "DownloadQueue::DownloadQueueThread::Execute[%p]: " format, \
           static_cast<void*>(this) __VA_OPT__(, ) __VA_ARGS__)

std::atomic<int32_t> DownloadQueueThread::finishedCount{0};

DownloadQueueThread::DownloadQueueThread(DownloadQueueThreadInfo* info, const EngineEnv& env)
    : threadInfo(info), env(env.resolved()) {
  // The thread itself starts with the first job; until then there is no
  // operating-system thread, so the id logged is the creating thread's.
  DebugLog(LOG_WORKER, "DownloadQueue::DownloadQueueThread::DownloadQueueThread: Allocated thread %u",
           static_cast<unsigned>(platform::CurrentThreadId()));
  DebugLog(LOG_GENERAL, "DownloadQueue::DownloadQueueThread allocated at %p", static_cast<void*>(this));
}

DownloadQueueThread::~DownloadQueueThread() {
  DebugLog(LOG_GENERAL, "DownloadQueue::DownloadQueueThread::~DownloadQueueThread: Deallocating thread");
  requestStop();
  {
    platform::MutexLock lock(wakeMutex);
    terminated = true;
  }
  wakeCondition.notifyAll();
  if (thread.joinable()) thread.join();
}

void DownloadQueueThread::handleSite(MyVideo* job) {
  DebugLog(LOG_GENERAL, "DownloadQueue::DownloadQueueThread::handleSite[%p]: BEGIN", static_cast<void*>(this));
  if (threadInfo) {
    threadInfo->init();
    DebugLog(LOG_GENERAL, "DownloadQueue::DownloadQueueThread::handleSite[%p]: Video ID %d", static_cast<void*>(this),
             job->id);
    threadInfo->locked_setSite(job);
    // A stop asked for the previous job must not end this one.
    stopRequested.store(false);
    try {
      resume();
    } catch (...) {
      // No thread could be started: the job goes back to waiting and the
      // slot stays free, instead of holding a copy nobody will ever end.
      job->queued = true;
      threadInfo->locked_cleanupAllocatedData();
      throw;
    }
  }
  DebugLog(LOG_GENERAL, "DownloadQueue::DownloadQueueThread::handleSite[%p]: END", static_cast<void*>(this));
}

void DownloadQueueThread::resume() {
  platform::MutexLock lock(wakeMutex);
  // Counted as running from here on, so the dispatcher's count that follows
  // the hand-over already includes this worker.
  suspended.store(false, std::memory_order_release);
  if (!thread.joinable()) {
    try {
      thread = std::thread(&DownloadQueueThread::Execute, this);
    } catch (...) {
      suspended.store(true, std::memory_order_release);
      throw;
    }
    return;
  }
  ++pendingWakeups;
  wakeCondition.notifyAll();
}

void DownloadQueueThread::markIdle() {
  platform::MutexLock lock(wakeMutex);
  // A resume already counted means a new job was handed over: not idle.
  if (pendingWakeups == 0) suspended.store(true, std::memory_order_release);
  wakeCondition.notifyAll();
}

void DownloadQueueThread::suspendSelf() {
  platform::MutexLock lock(wakeMutex);
  if (pendingWakeups == 0) suspended.store(true, std::memory_order_release);
  wakeCondition.notifyAll();
  // A resume that came before this point is counted, so it is never lost.
  while (pendingWakeups == 0 && !terminated) wakeCondition.wait(wakeMutex);
  if (pendingWakeups > 0) {
    --pendingWakeups;
    suspended.store(false, std::memory_order_release);
  }
}

bool DownloadQueueThread::isTerminated() {
  platform::MutexLock lock(wakeMutex);
  return terminated;
}

void DownloadQueueThread::requestStop() {
  stopRequested.store(true);
  platform::MutexLock lock(runningMutex);
  if (running) running->interrupt();
}

bool DownloadQueueThread::waitUntilSuspended(std::chrono::steady_clock::time_point deadline) {
  platform::MutexLock lock(wakeMutex);
  while (!suspended.load(std::memory_order_acquire)) {
    if (!wakeCondition.waitUntil(wakeMutex, deadline)) return suspended.load(std::memory_order_acquire);
  }
  return true;
}

void DownloadQueueThread::Execute() {
  EXECUTE_LOG("BEGIN. threadInfo=%p", static_cast<void*>(threadInfo));
  while (!(threadInfo && threadInfo->locked_getShutdown()) && !isTerminated()) {
    EXECUTE_LOG("LOOP begin. threadInfo=%p", static_cast<void*>(threadInfo));
    if (threadInfo && threadInfo->locked_getDone()) {
      // Woken without a new job: nothing to convert, so go back to sleep
      // rather than spin.
      EXECUTE_LOG("NOT suspended yet and threadInfo NOT done. threadInfo=%p", static_cast<void*>(threadInfo));
    } else if (threadInfo) {
      EXECUTE_LOG("Calling CheckSite(true)");
      jobCounted = false;
      try {
        ConvertVideoFile();
      } catch (const std::exception& e) {
        EXECUTE_LOG("EXCEPTION calling CheckSite. threadInfo=%p (%s)", static_cast<void*>(threadInfo), e.what());
        endJobAfterError(e.what());
      } catch (...) {
        EXECUTE_LOG("EXCEPTION calling CheckSite. threadInfo=%p", static_cast<void*>(threadInfo));
        endJobAfterError("Unexpected failure");
      }
    }
    if (threadInfo) threadInfo->locked_setCurrAction("DownloadQueueThread::Execute: Suspending thread");
    EXECUTE_LOG("LOOP end. Suspending thread. threadInfo=%p", static_cast<void*>(threadInfo));
    suspendSelf();
    if (threadInfo) threadInfo->locked_setCurrAction("DownloadQueueThread::Execute: Thread woke up");
    EXECUTE_LOG("Suspend returned. threadInfo=%p", static_cast<void*>(threadInfo));
  }
  EXECUTE_LOG("END. threadInfo=%p", static_cast<void*>(threadInfo));
  platform::MutexLock lock(wakeMutex);
  suspended.store(true, std::memory_order_release);
  wakeCondition.notifyAll();
}

void DownloadQueueThread::endJobAfterError(const std::string& what) {
  // The job still has to end visibly: otherwise the worker keeps its job copy
  // and the dispatcher never gives it another job for the rest of the run.
  reservation.release();
  if (!jobCounted) {
    ++finishedCount;
    jobCounted = true;
  }
  try {
    std::string reason = what.empty() ? std::string("Problem handling video") : what;
    threadInfo->locked_setErrorMessage(reason);
    threadInfo->locked_setStatusMsg("Error: " + reason);
  } catch (const std::exception& e) {
    // Out of memory for the text: the job still ends, without words.
    EXECUTE_LOG("could not set the error status: %s", e.what());
    threadInfo->locked_setStatusMsg({});
  }
  threadInfo->postToMainWindow(UM_UPDATE_STATUS);
  threadInfo->locked_setDone(true);
  reportJobEnded();
}

void DownloadQueueThread::reportJobEnded() {
  // Idle before the report, so the window's acknowledgement finds the worker
  // free and the next job starts at once instead of at the next tick.
  markIdle();
  threadInfo->postToMainWindow(UM_QUEUE_DONE);
}
