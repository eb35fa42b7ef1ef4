// The handlers that change rows when workers report: a new status, the
// progress, the size and the end of a job.
#include "core/DebugLog.h"
#include "core/Translate.h"
#include "engine/DownloadQueue.h"
#include "engine/JobStatus.h"
#include "engine/MyVideo.h"
#include "ui/FailureReason.h"
#include "ui/TFormMain.h"

#include <algorithm>

// Every worker handler starts here. The message goes to DefaultHandler first, then the result is
// the id of the job held by the worker named in wParam. It returns 0 when there is no queue, the
// worker number is out of range, the worker has no info, or it holds no job. Each caller then
// needs only one id == 0 check.
int32_t TFormMain::reportedSiteId(platform::Message& m, const char* handler) {
  DefaultHandler(m);
  DebugLog(LOG_GENERAL, "TFormMain::%s: BEGIN", handler);
  // Only worker numbers 0 to 9 are accepted. A message from worker 12 returns 0 without asking the
  // queue.
  if (!queue_ || m.wParam < 0 || m.wParam > 9) {
    DebugLog(LOG_GENERAL, "TFormMain::%s: No download queue object or invalid thread number (%d), ignoring message",
             handler, m.wParam);
    return 0;
  }
  DownloadQueueThreadInfo* info = queue_->threadInfoAt(m.wParam);
  DebugLog(LOG_GENERAL, "TFormMain::%s: Message is from download thread %d", handler, m.wParam);
  if (!info) {
    DebugLog(LOG_GENERAL, "TFormMain::%s: END - no thread info", handler);
    return 0;
  }
  // A worker with no job gives 0, which is returned like the failures above, so the caller stops
  // the same way.
  int32_t id = info->locked_getSiteID();
  if (id == 0) DebugLog(LOG_GENERAL, "TFormMain::%s: END - no site", handler);
  return id;
}

// Takes the worker's status and title, keeps the reason for an error or a stop, and writes both
// into the job's row before refreshing the overview.
void TFormMain::DownloadQueueUpdateStatusHandler(platform::Message& m) {
  int32_t id = reportedSiteId(m, "DownloadQueueUpdateStatusHandler");
  if (id == 0) return;
  // A worker reports a new job: the record of its last one may go now.
  if (!parked_.empty()) FreeParkedRecords();
  DebugLog(LOG_GENERAL, "TFormMain::DownloadQueueUpdateStatusHandler: Site id [%d]. Locking grid", id);
  // reportedSiteId just found this info non-null for the same wParam.
  DownloadQueueThreadInfo* info = queue_->threadInfoAt(m.wParam);
  std::string status = info->locked_getStatusMsg();
  std::string title = info->locked_getTitle();
  // A fresh timing with nothing done and no total. TakeProgress counts seconds only for ids that
  // have a timing, so a job that never reports "Converting" adds nothing to convertedSeconds_.
  if (status == "Converting") timing_[id] = RunTiming{secondsNow(), 0, 0};
  const std::string errorPrefix = "Error: ";
  // rfind at position 0 is a starts-with test. For "Error: codec missing", the kept reason is
  // "codec missing" and the row shows "Error: " followed by the plain reason.
  if (status.rfind(errorPrefix, 0) == 0 || status == "Stopped") {
    // The row says it plainly; the converter's own words stay for "Details".
    JobDetails& kept = details_[id];
    kept.reason = status == "Stopped" ? status : status.substr(errorPrefix.size());
    kept.converterLines = info->locked_getConverterLines();
    if (status != "Stopped") status = errorPrefix + PlainFailureReason(kept.reason, kept.converterLines);
  }
  LOCK_GRID();
  DebugLog(LOG_GENERAL, "TFormMain::DownloadQueueUpdateStatusHandler: Locking sites");
  DebugLog(LOG_GENERAL, "TFormMain::DownloadQueueUpdateStatusHandler: update site in list");
  try {
    int row = findRow(id);
    if (row >= 0) {
      QueueListView& list = view_.queueList();
      // The row's own job speaks again: a preview's words on it are done.
      if (!preview_.job || preview_.rowId != id) previewShown_.erase(id);
      if (!title.empty()) list.setCaption(row, title);
      list.setSubText(row, 2, status);
    }
  } catch (...) {
    DebugLog(LOG_GENERAL, "TFormMain::DownloadQueueUpdateStatusHandler: EXCEPTION updating site in list");
  }
  DebugLog(LOG_GENERAL, "TFormMain::DownloadQueueUpdateStatusHandler: Unlock grid");
  UNLOCK_GRID();
  UpdateOverview();
  DebugLog(LOG_GENERAL, "TFormMain::DownloadQueueUpdateStatusHandler: END");
}

// Marks the row's job done, shows 100% and the saved name only for a converted file, and settles
// the job's timing.
void TFormMain::DownloadQueueDoneHandler(platform::Message& m) {
  int32_t id = reportedSiteId(m, "DownloadQueueDoneHandler");
  if (id == 0) return;
  LOCK_GRID();
  DebugLog(LOG_GENERAL, "TFormMain::DownloadQueueDoneHandler: Locking sites");
  DebugLog(LOG_GENERAL, "TFormMain::DownloadQueueDoneHandler: update site in list");
  try {
    int row = findRow(id);
    if (row >= 0) {
      DebugLog(LOG_GENERAL, "TFormMain::DownloadQueueDoneHandler: Found, setting done");
      QueueListView& list = view_.queueList();
      // WriteQueueNow leaves done jobs out, so this file drops from the saved queue at the next
      // write.
      rowData(row)->done = true;
      // Only a converted file is "100%"; a failed or stopped one shows no
      // percentage at all, so its row never reads like a success.
      bool converted = IsDoneStatus(list.subText(row, 2));
      list.setSubText(row, 1, converted ? "100%" : "");
      // The speed and time left were the running job's; a finished row says
      // where its file went instead, which matters most when the name had
      // to change ("holiday_1.mp4" beside its source).
      const std::string& saved = rowData(row)->savedAsFilename;
      list.setRowToolTip(row, converted && !saved.empty() ? Arg(Tr("MainForm", "Saved as %1"), {saved}) : "");
      auto timing = timing_.find(id);
      // A converted file got to its end, whatever its last report said.
      if (converted && timing != timing_.end() && timing->second.total > 0)
        convertedSeconds_ += static_cast<double>(std::max<int64_t>(timing->second.total - timing->second.done, 0));
      // Without its timing, later progress messages for this id are ignored by TakeProgress.
      timing_.erase(id);
    }
  } catch (...) {
    DebugLog(LOG_GENERAL, "TFormMain::DownloadQueueDoneHandler: EXCEPTION updating site in list");
  }
  DebugLog(LOG_GENERAL, "TFormMain::DownloadQueueDoneHandler: Unlock grid");
  UNLOCK_GRID();
  // Called only after the grid is unlocked.
  queue_->threadInfoAt(m.wParam)->locked_cleanupAllocatedData();
  UpdateOverview();
  DebugLog(LOG_GENERAL, "TFormMain::DownloadQueueDoneHandler: END");
}

// lParam carries the percentage shown in column 1. The seconds figures go to TakeProgress before
// the grid is locked.
void TFormMain::MessageHandler_UpdateProgress(platform::Message& m) {
  int32_t id = reportedSiteId(m, "MessageHandler_UpdateProgress");
  if (id == 0) return;
  int64_t doneSeconds = 0;
  int64_t totalSeconds = 0;
  DownloadQueueThreadInfo* info = queue_->threadInfoAt(m.wParam);
  info->locked_getBytesProgress(doneSeconds, totalSeconds);
  TakeProgress(id, doneSeconds, totalSeconds, info->locked_getSourceSeconds());
  LOCK_GRID();
  DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_UpdateProgress: update site in list");
  try {
    int row = findRow(id);
    if (row >= 0) {
      std::string percent = std::to_string(m.lParam);
      view_.queueList().setSubText(row, 1, percent + "%");
      DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_UpdateProgress: SETTING PCT=%s (%d)", percent.c_str(), m.lParam);
    }
  } catch (...) {
    DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_UpdateProgress: EXCEPTION updating site in list");
  }
  DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_UpdateProgress: Unlock grid");
  UNLOCK_GRID();
  // Only this job's part of the overview is refreshed.
  UpdateOverview(id);
  DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_UpdateProgress: END");
}

// Keeps the probed duration on the record and adds each step of progress to convertedSeconds_, so
// the total grows by differences rather than by the latest figure.
void TFormMain::TakeProgress(int32_t id, int64_t done, int64_t total, double probedSeconds) {
  auto record = records_.find(id);
  if (record != records_.end() && probedSeconds > 0) record->second.seconds = probedSeconds;
  auto timing = timing_.find(id);
  // No timing means the job has not reported "Converting" or has already finished.
  if (timing == timing_.end() || total <= 0) return;  // 0 of 0: the worker's start
  RunTiming& t = timing->second;
  // If a total is already known, the rest is added, so 550 of 600 adds 50 and marks 600 done. If
  // none is known, the figures are taken without adding anything.
  if (done >= total) {
    // The end: the converter's last line, or the worker's "100 of 100",
    // which is no duration.
    if (t.total > 0) {
      convertedSeconds_ += static_cast<double>(std::max<int64_t>(t.total - t.done, 0));
      t.done = t.total;
    } else {
      t.done = t.total = total;
    }
    return;
  }
  // From 100 to 130 seconds adds 30. A smaller report adds 0 but still lowers t.done, so the next
  // increase is counted from there.
  convertedSeconds_ += static_cast<double>(std::max<int64_t>(done - t.done, 0));
  t.done = done;
  t.total = total;
  // The converter's own figure, until the probe's is known.
  if (done < total && record != records_.end() && record->second.seconds <= 0)
    record->second.seconds = static_cast<double>(total);
}

// Column 0 gets the worker's total only when it is above 2; smaller totals leave the column as it
// was.
void TFormMain::MessageHandler_UpdateSize(platform::Message& m) {
  int32_t id = reportedSiteId(m, "MessageHandler_UpdateSize");
  if (id == 0) return;
  int64_t current = 0;
  int64_t total = 0;
  queue_->threadInfoAt(m.wParam)->locked_getBytesProgress(current, total);
  LOCK_GRID();
  DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_UpdateSize: update site in list");
  try {
    int row = findRow(id);
    if (row >= 0 && total > 2) view_.queueList().setSubText(row, 0, std::to_string(total));
  } catch (...) {
    DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_UpdateSize: EXCEPTION updating site in list");
  }
  DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_UpdateSize: Unlock grid");
  UNLOCK_GRID();
  DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_UpdateSize: END");
}

// Asks the queue to stop its downloads. Rows are changed later by the status messages the workers
// send.
void TFormMain::MessageHandler_Stop(platform::Message& m) {
  DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_Stop: BEGIN");
  DefaultHandler(m);
  if (queue_) {
    DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_Stop: Stopping downloads");
    queue_->stopDownloads(false);
  }
}

// Passes the message on and logs; no row, record or timing changes here.
void TFormMain::DownloadCompleteHandler(platform::Message& m) {
  DefaultHandler(m);
  DebugLog(LOG_GENERAL, "TFormMain::DownloadCompleteHandler[%d]: BEGIN", 1);
  DebugLog(LOG_GENERAL, "TFormMain::DownloadCompleteHandler[%d]: END", 2);
}

// Only passes the message on, like the handlers below it.
void TFormMain::DownloadQueueUpdateIconHandler(platform::Message& m) {
  DefaultHandler(m);
  DebugLog(LOG_GENERAL, "TFormMain::DownloadQueueUpdateIconHandler: Not used");
}

void TFormMain::DownloadThreadPopupHandler(platform::Message& m) {
  DebugLog(LOG_GENERAL, "TFormMain::DownloadThreadPopupHandler: BEGIN");
  DefaultHandler(m);
  DebugLog(LOG_GENERAL, "TFormMain::DownloadThreadPopupHandler: END - Not used");
}

// The stop state is not shown from here; the message is only passed on.
void TFormMain::MessageHandler_SetStopState(platform::Message& m) {
  DefaultHandler(m);
  DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_SetStopState: - NOT USED");
}

void TFormMain::MessageHandler_ShowActiveDownloadCount(platform::Message& m) {
  DefaultHandler(m);
  DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_ShowActiveDownloadCount: Not used");
}

// As above: passed on and logged, with no change to the list.
void TFormMain::MessageHandler_SetPauseState(platform::Message& m) {
  DefaultHandler(m);
  DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_SetPauseState: Not used");
}
