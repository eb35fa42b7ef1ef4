/*
 * Keeps one worker's state, shared between its thread and the user-interface thread, behind one
 * recursive lock. Most accessors hold that lock through an AccessorScope for the whole call;
 * locked_setProgress takes and releases it by hand. locked_setSite hands a job in by keeping a
 * pointer to it and a private copy. locked_cleanupAllocatedData frees that copy and then calls
 * onAcknowledged with the lock released. Progress values are stored, and only some changes are
 * posted to the main window, tagged with threadNum.
 */
#include "engine/DownloadQueueThreadInfo.h"

#include "core/DebugLog.h"
#include "core/Messages.h"

#include <cinttypes>
#include <limits>
#include <new>

// Every line names the object and the source line, so the trace of ten
// workers running at once can be told apart.
#define INFO_LOG(operation, format, ...)                                                                             \
  DebugLog(LOG_WORKER, "DownloadQueueThreadInfo::" operation ": [%p (%4d)] " format, static_cast<const void*>(this), \
           __LINE__ __VA_OPT__(, ) __VA_ARGS__)

class SCOPED_CAPABILITY DownloadQueueThreadInfo::AccessorScope {
 public:
  AccessorScope(DownloadQueueThreadInfo* info, const char* operation, int line) ACQUIRE(info->lockMutex)
      : info_(info), operation_(operation), line_(line) {
    DebugLog(LOG_WORKER, "DownloadQueueThreadInfo::%s: [%p (%4d)] BEGIN", operation_, static_cast<void*>(info_), line_);
    // The BEGIN line is written before the lock is taken, so in a trace a BEGIN with no END after
    // it shows a thread waiting for the lock or working inside it.
    info_->lock(__FILE_NAME__, line_);
  }
  ~AccessorScope() RELEASE() {
    info_->unlock(__FILE_NAME__, line_);
    DebugLog(LOG_WORKER, "DownloadQueueThreadInfo::%s: [%p (%4d)] END", operation_, static_cast<void*>(info_), line_);
  }
  AccessorScope(const AccessorScope&) = delete;
  AccessorScope& operator=(const AccessorScope&) = delete;

 private:
  DownloadQueueThreadInfo* info_;
  const char* operation_;
  int line_;
};

DownloadQueueThreadInfo::DownloadQueueThreadInfo(int32_t threadNum, platform::MessagePoster* poster,
                                                 platform::Clock* clock)
    : threadNum(threadNum), poster(poster), clock(clock ? clock : &platform::GetClock()) {
  // Runs under the object's own lock even though no other thread can see the object yet, so every
  // field is reset by the same code path the queue uses between jobs.
  init();
  INFO_LOG("DownloadQueueThreadInfo", "threadNum: %d", threadNum);
}

DownloadQueueThreadInfo::~DownloadQueueThreadInfo() = default;

void DownloadQueueThreadInfo::init() {
  AccessorScope scope(this, "init", __LINE__);
  // The queue calls init only once the main window has freed the copy; one
  // left over would have no other owner, so it is freed rather than leaked.
  videocopy.reset();
  currVideo = nullptr;
  done = false;
  shutdown = false;
  statusMsg.clear();
  title.clear();
  currAction = "Idle";
  progressCurrent = 0;
  progressTotal = 0;
  sourceSeconds = 0;
  converterLines.clear();
  lastProgressPost = platform::LocalTime{};
}

bool DownloadQueueThreadInfo::lock(const char*, int) {
  // A RecursiveLock wait without a time limit cannot fail, so there is no
  // "could not get the lock" path.
  lockMutex.lock();
  return true;
}

void DownloadQueueThreadInfo::unlock(const char*, int) { lockMutex.unlock(); }

std::string DownloadQueueThreadInfo::locked_getCurrentVideoFilename() {
  AccessorScope scope(this, "locked_getCurrentVideoFilename", __LINE__);
  try {
    // Without a job this gives the placeholder text rather than an empty string; the catch returns
    // an empty string only if building or copying the string throws.
    std::string url = currVideo ? currVideo->url : std::string("<no currvideo>");
    INFO_LOG("locked_getCurrentVideoFilename", "url=%s", url.c_str());
    return url;
  } catch (...) {
    INFO_LOG("locked_getCurrentVideoFilename", "EXCEPTION");
    return {};
  }
}

void DownloadQueueThreadInfo::locked_getCurrentConvertOptions(std::string& exe, std::string& cmd, std::string& ext) {
  AccessorScope scope(this, "locked_getCurrentConvertOptions", __LINE__);
  try {
    if (!currVideo) return;
    exe = currVideo->exe;
    cmd = currVideo->cmd;
    ext = currVideo->ext;
    // For example "mp4" becomes ".mp4", ".mkv" is kept as it is, and an empty extension stays
    // empty.
    if (!ext.empty() && ext.front() != '.') ext.insert(0, ".");
    INFO_LOG("locked_getCurrentConvertOptions", "exe=%s cmd=%s ext=%s", exe.c_str(), cmd.c_str(), ext.c_str());
  } catch (...) {
    INFO_LOG("locked_getCurrentConvertOptions", "EXCEPTION");
  }
}

std::string DownloadQueueThreadInfo::locked_getCurrentTraits() {
  AccessorScope scope(this, "locked_getCurrentTraits", __LINE__);
  return currVideo ? currVideo->traits : std::string();
}

void DownloadQueueThreadInfo::locked_getCurrentPreview(double& seconds, std::string& folder) {
  AccessorScope scope(this, "locked_getCurrentPreview", __LINE__);
  // With no job the caller gets 0 seconds and an empty folder; both outputs are always written,
  // unlike locked_getCurrentConvertOptions.
  seconds = currVideo ? currVideo->previewSeconds : 0;
  folder = currVideo ? currVideo->outputFolder : std::string();
}

bool DownloadQueueThreadInfo::locked_isCurrVideoALocalFile() {
  AccessorScope scope(this, "locked_isCurrVideoALocalFile", __LINE__);
  bool result = currVideo && currVideo->isLocalFile;
  INFO_LOG("locked_isCurrVideoALocalFile", "result=%s", result ? "yes" : "no");
  return result;
}

int32_t DownloadQueueThreadInfo::locked_getSiteID() {
  AccessorScope scope(this, "locked_getSiteID", __LINE__);
  // 0 stands for "no job"; after locked_cleanupAllocatedData currVideo is kept, so this still
  // names the last job.
  return currVideo ? currVideo->id : 0;
}

std::string DownloadQueueThreadInfo::locked_getSavedAsFilename() {
  AccessorScope scope(this, "locked_getSavedAsFilename", __LINE__);
  return currVideo ? currVideo->savedAsFilename : std::string();
}

void DownloadQueueThreadInfo::locked_setSavedAsFilename(const std::string& name) {
  AccessorScope scope(this, "locked_setSavedAsFilename", __LINE__);
  // Without a job the name is dropped silently.
  if (currVideo) currVideo->savedAsFilename = name;
}

void DownloadQueueThreadInfo::locked_setStatusMsg(const std::string& text) {
  AccessorScope scope(this, "locked_setStatusMsg", __LINE__);
  try {
    statusMsg = text;
    INFO_LOG("locked_setStatusMsg", "action=%s", text.c_str());
  } catch (...) {
    INFO_LOG("locked_setStatusMsg", "EXCEPTION");
  }
}

std::string DownloadQueueThreadInfo::locked_getStatusMsg() {
  AccessorScope scope(this, "locked_getStatusMsg", __LINE__);
  try {
    INFO_LOG("locked_getStatusMsg", "statusMsg=%s", statusMsg.c_str());
    return statusMsg;
  } catch (...) {
    INFO_LOG("locked_getStatusMsg", "EXCEPTION");
    return {};
  }
}

void DownloadQueueThreadInfo::locked_setCurrAction(const std::string& text) {
  AccessorScope scope(this, "locked_setCurrAction", __LINE__);
  try {
    currAction = text;
    INFO_LOG("locked_setCurrAction", "action=%s", text.c_str());
  } catch (...) {
    INFO_LOG("locked_setCurrAction", "EXCEPTION");
  }
}

std::string DownloadQueueThreadInfo::locked_getTitle() {
  AccessorScope scope(this, "locked_getTitle", __LINE__);
  try {
    INFO_LOG("locked_getTitle", "Title=%s", title.c_str());
    return title;
  } catch (...) {
    INFO_LOG("locked_getTitle", "EXCEPTION");
    return {};
  }
}

void DownloadQueueThreadInfo::locked_setErrorMessage(const std::string& text) {
  AccessorScope scope(this, "locked_setErrorMessage", __LINE__);
  try {
    errorMessage = text;
  } catch (...) {
    INFO_LOG("locked_setErrorMessage", "EXCEPTION");
  }
}

std::string DownloadQueueThreadInfo::locked_getErrorMessage() {
  AccessorScope scope(this, "locked_getErrorMessage", __LINE__);
  try {
    return errorMessage;
  } catch (...) {
    INFO_LOG("locked_getErrorMessage", "EXCEPTION");
    return {};
  }
}

void DownloadQueueThreadInfo::locked_setDone(bool value) {
  AccessorScope scope(this, "locked_setDone", __LINE__);
  done = value;
}

bool DownloadQueueThreadInfo::locked_getDone() {
  AccessorScope scope(this, "locked_getDone", __LINE__);
  return done;
}

void DownloadQueueThreadInfo::locked_setShutdown(bool value) {
  AccessorScope scope(this, "locked_setShutdown", __LINE__);
  shutdown = value;
}

bool DownloadQueueThreadInfo::locked_getShutdown() {
  AccessorScope scope(this, "locked_getShutdown", __LINE__);
  return shutdown;
}

bool DownloadQueueThreadInfo::locked_setSite(MyVideo* job) {
  AccessorScope scope(this, "locked_setSite", __LINE__);
  // The flag is cleared before the copy is tried, so it stays cleared even when this returns
  // false.
  job->queued = false;
  DebugLog(LOG_GENERAL, "DownloadQueueThreadInfo::handleSite[%%locked_setSite]: Allocating videocopy");
  try {
    videocopy = std::make_unique<MyVideo>(*job);
  } catch (const std::bad_alloc&) {
    DebugLog(LOG_GENERAL, "DownloadQueueThreadInfo::locked_setSite[%p]: Allocating TrackedSite FAILED - out of memory",
             static_cast<void*>(this));
    videocopy.reset();
  }
  // On failure currVideo keeps its previous value, so the worker does not start on a job whose
  // copy could not be made.
  if (!videocopy) return false;
  currVideo = job;
  return true;
}

bool DownloadQueueThreadInfo::locked_checkIfHasVideoCopy() {
  AccessorScope scope(this, "locked_checkIfHasVideoCopy", __LINE__);
  // True from a successful locked_setSite until locked_cleanupAllocatedData or init resets the
  // copy.
  bool has = videocopy != nullptr;
  INFO_LOG("locked_checkIfHasVideoCopy", "videocopy=%p END. Returning %s", static_cast<void*>(videocopy.get()),
           has ? "true" : "false");
  return has;
}

void DownloadQueueThreadInfo::locked_cleanupAllocatedData() {
  {
    AccessorScope scope(this, "locked_cleanupAllocatedData", __LINE__);
    DebugLog(LOG_GENERAL, "DownloadQueueThreadInfo::locked_cleanupAllocatedData: Deleting videocopy %p",
             static_cast<void*>(videocopy.get()));
    videocopy.reset();
  }
  // Outside the lock: the queue takes its own lock here, and no worker-state
  // lock is ever held while the queue lock is taken.
  if (onAcknowledged) onAcknowledged();
}

void DownloadQueueThreadInfo::locked_setProgress(bool postSize, int64_t current, int64_t total) {
  INFO_LOG("locked_setProgress", "BEGIN. %" PRId64 " %" PRId64, current, total);
  // Negative values are dropped before the lock is taken, so progressCurrent and progressTotal
  // never become negative and nothing is posted.
  if (current < 0 || total < 0) return;
  lock(__FILE_NAME__, __LINE__);
  // Everything that could throw is inside this try, so the unlock below always runs; there is no
  // scope object to release the lock.
  try {
    // A repeated pair of values posts nothing, not even the size message.
    if (current != progressCurrent || total != progressTotal) {
      progressCurrent = current;
      progressTotal = total;
      platform::LocalTime now = clock->now();
      const platform::LocalTime& last = lastProgressPost;
      bool sameSecond = now.hour == last.hour && now.minute == last.minute && now.second == last.second;
      // Example: the last post was at 10:00:05.300. An update at 10:00:05.350 with current 40 and
      // total 100 is held back (50 ms). One at 10:00:06.010 is posted because the second differs.
      // Any update where current equals total is posted, so completion is never dropped.
      bool heldBack = sameSecond && now.millisecond - last.millisecond <= 100 && current != total;
      if (!heldBack) {
        lastProgressPost = now;
        // Example: total 200 and current 50 give (100/200)*50 = 25. A total of 0 gives 0 rather
        // than a division by zero.
        double percent = total == 0 ? 0.0 : (100.0 / static_cast<double>(total)) * static_cast<double>(current);
        // Not capped at 100 (the main window shows what it gets), only kept
        // inside the message parameter's range.
        constexpr double kMax = std::numeric_limits<int32_t>::max();
        int32_t lParam = percent >= kMax ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(percent);
        // The size message goes first, so the main window can read the new totals before it
        // receives the percentage.
        if (postSize) poster->post(UM_UPDATE_SIZE, threadNum, 0);
        poster->post(UM_UPDATE_PROGRESS, threadNum, lParam);
      }
    }
  } catch (...) {
    INFO_LOG("locked_setProgress", "EXCEPTION");
  }
  unlock(__FILE_NAME__, __LINE__);
  INFO_LOG("locked_setProgress", "END");
}

void DownloadQueueThreadInfo::locked_getBytesProgress(int64_t& current, int64_t& total) {
  AccessorScope scope(this, "locked_getBytesProgress", __LINE__);
  current = progressCurrent;
  total = progressTotal;
}

void DownloadQueueThreadInfo::locked_setSourceSeconds(double seconds) {
  AccessorScope scope(this, "locked_setSourceSeconds", __LINE__);
  // Not a number or negative is as good as not known.
  sourceSeconds = seconds > 0 ? seconds : 0;
}

double DownloadQueueThreadInfo::locked_getSourceSeconds() {
  AccessorScope scope(this, "locked_getSourceSeconds", __LINE__);
  return sourceSeconds;
}

void DownloadQueueThreadInfo::locked_setConverterLines(std::vector<std::string> lines) {
  AccessorScope scope(this, "locked_setConverterLines", __LINE__);
  // The caller's vector is taken by value and moved in, so the strings are not copied again while
  // the lock is held.
  converterLines = std::move(lines);
}

std::vector<std::string> DownloadQueueThreadInfo::locked_getConverterLines() {
  AccessorScope scope(this, "locked_getConverterLines", __LINE__);
  // The caller gets a copy, which stays valid after the lock is released and the worker replaces
  // the lines.
  return converterLines;
}

// Takes no lock: it reads only threadNum and poster, which are const and set at construction.
void DownloadQueueThreadInfo::postToMainWindow(uint32_t msg) { poster->post(msg, threadNum, 0); }
