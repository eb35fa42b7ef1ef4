#pragma once

#include "engine/MyVideo.h"
#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "platform/RecursiveLock.h"
#include "platform/ThreadAnnotations.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The state of one worker that its thread and the user-interface thread
// share. Every field is read and written through a locked_ accessor, each of
// which takes and releases the object's own lock, so no accessor ever waits
// for anything else while holding it. It also owns the rule that thins
// progress into notifications for the main window.
class DownloadQueueThreadInfo {
 public:
  // Notifications go to poster with wParam = threadNum; poster (and clock,
  // which times the progress thinning; null: the clock in use now) must
  // outlive this object.
  DownloadQueueThreadInfo(int32_t threadNum, platform::MessagePoster* poster, platform::Clock* clock = nullptr);
  ~DownloadQueueThreadInfo();
  DownloadQueueThreadInfo(const DownloadQueueThreadInfo&) = delete;
  DownloadQueueThreadInfo& operator=(const DownloadQueueThreadInfo&) = delete;

  // Forgets the previous job (without freeing anything) before the next one.
  // errorMessage and threadNum survive.
  void init();

  bool lock(const char* file, int line) ACQUIRE(lockMutex);
  void unlock(const char* file, int line) RELEASE(lockMutex);

  std::string locked_getCurrentVideoFilename();
  // Leaves the outputs untouched when there is no job; puts a "." in front of
  // a non-empty extension that lacks one.
  void locked_getCurrentConvertOptions(std::string& exe, std::string& cmd, std::string& ext);
  // The job's device traits (MyVideo::traits); empty without a job.
  std::string locked_getCurrentTraits();
  // The job's preview length (0 for a whole file) and its own output
  // folder (empty: the settings').
  void locked_getCurrentPreview(double& seconds, std::string& folder);
  bool locked_isCurrVideoALocalFile();
  int32_t locked_getSiteID();
  std::string locked_getSavedAsFilename();
  void locked_setSavedAsFilename(const std::string& name);
  void locked_setStatusMsg(const std::string& text);
  std::string locked_getStatusMsg();
  void locked_setCurrAction(const std::string& text);
  std::string locked_getTitle();
  void locked_setErrorMessage(const std::string& text);
  std::string locked_getErrorMessage();
  void locked_setDone(bool value);
  bool locked_getDone();
  void locked_setShutdown(bool value);
  bool locked_getShutdown();
  // Hands a job to this worker: clears its queued flag and keeps a private
  // copy whose presence marks the worker as not yet acknowledged.
  bool locked_setSite(MyVideo* job);
  bool locked_checkIfHasVideoCopy();
  // The main window's acknowledgement of a finished job. currVideo stays, so
  // locked_getSiteID still names the last job. Runs onAcknowledged after the
  // lock is released.
  void locked_cleanupAllocatedData();
  // What the queue does when the main window has acknowledged a job (the
  // worker may be free now). Called on the thread that acknowledges, which is
  // the event loop's; set before the worker gets its first job.
  void setOnAcknowledged(std::function<void()> callback) { onAcknowledged = std::move(callback); }
  // Stores the progress and posts UM_UPDATE_PROGRESS (after UM_UPDATE_SIZE
  // when postSize is set), thinned to one post per 100 ms within a second.
  void locked_setProgress(bool postSize, int64_t current, int64_t total);
  void locked_getBytesProgress(int64_t& current, int64_t& total);
  // The source's duration in seconds as the probe read it, for weighing the
  // job against the others; 0 until then, or when the probe could not tell.
  void locked_setSourceSeconds(double seconds);
  double locked_getSourceSeconds();
  // The converter's last lines of output for the current job (oldest
  // first), kept so the user can read why it failed; empty until the
  // converter has run.
  void locked_setConverterLines(std::vector<std::string> lines);
  std::vector<std::string> locked_getConverterLines();

  int32_t threadNumber() const { return threadNum; }
  // Posts msg to the main window with wParam = threadNum, lParam = 0.
  void postToMainWindow(uint32_t msg);

 private:
  // Holds lockMutex for one accessor and writes its BEGIN and END lines.
  class AccessorScope;

  platform::RecursiveLock lockMutex;
  std::unique_ptr<MyVideo> videocopy GUARDED_BY(lockMutex);
  MyVideo* currVideo GUARDED_BY(lockMutex) = nullptr;
  bool done GUARDED_BY(lockMutex) = false;
  std::string statusMsg GUARDED_BY(lockMutex);
  std::string errorMessage GUARDED_BY(lockMutex);
  std::string currAction GUARDED_BY(lockMutex) = "Idle";
  std::string title GUARDED_BY(lockMutex);
  bool shutdown GUARDED_BY(lockMutex) = false;
  int64_t progressCurrent GUARDED_BY(lockMutex) = 0;
  int64_t progressTotal GUARDED_BY(lockMutex) = 0;
  double sourceSeconds GUARDED_BY(lockMutex) = 0;
  std::vector<std::string> converterLines GUARDED_BY(lockMutex);
  platform::LocalTime lastProgressPost GUARDED_BY(lockMutex);  // 00:00:00.000 until the first post
  const int32_t threadNum;
  platform::MessagePoster* const poster;
  platform::Clock* const clock;
  std::function<void()> onAcknowledged;
};
