// A row's job, stopping a job, and deleting rows with the records they kept.
#include "core/DebugLog.h"
#include "engine/DownloadQueue.h"
#include "engine/MyVideo.h"
#include "ui/TFormMain.h"

#include <algorithm>

bool TFormMain::StopJob(MyVideo* job) {
  if (!job || job->done || !queue_) return false;
  LOCK_GRID();
  bool tookOut = false;
  LOCK_QUEUE(queue_.get());
  if (job->queued && queue_->removeSite(job)) {
    // Never reaches a worker: it ends here, as a stopped job would.
    job->queued = false;
    job->done = true;
    tookOut = true;
  }
  UNLOCK_QUEUE(queue_.get());
  if (tookOut) {
    int row = findRow(job->id);
    if (row >= 0) {
      QueueListView& list = view_.queueList();
      list.setSubText(row, 1, "");
      list.setSubText(row, 2, "Stopped");
    }
  }
  UNLOCK_GRID();
  if (tookOut) {
    UpdateOverview();
    return true;
  }
  DebugLog(LOG_GENERAL, "TFormMain::StopJob: stopping the conversion of job %d", job->id);
  return queue_->stopJob(job);
}

int TFormMain::findRow(int32_t siteId) const { return view_.queueList().rowOfJob(siteId); }

MyVideo* TFormMain::rowData(int row) const {
  const QueueListView& list = view_.queueList();
  if (row < 0 || row >= list.rowCount()) return nullptr;
  auto record = records_.find(list.rowKey(row));
  return record == records_.end() ? nullptr : record->second.job.get();
}

void TFormMain::DeleteRows(int first, int count) {
  QueueListView& list = view_.queueList();
  std::vector<int32_t> ids;
  ids.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int row = first; row < first + count; ++row) ids.push_back(list.rowKey(row));
  list.deleteRows(first, count);
  for (int32_t id : ids) {
    if (id == 0) continue;
    details_.erase(id);
    timing_.erase(id);
    finishedBefore_.erase(id);
    auto record = records_.find(id);
    if (record == records_.end()) continue;  // a row some other code made
    // By the key the file was added under: the path may lead elsewhere now.
    auto same = jobsByFile_.find(record->second.fileKey);
    if (same != jobsByFile_.end()) {
      std::erase(same->second, id);
      if (same->second.empty()) jobsByFile_.erase(same);
    }
    std::unique_ptr<MyVideo> owned = std::move(record->second.job);
    records_.erase(record);
    if (WorkerNames(id)) parked_.push_back(std::move(owned));
  }
}

void TFormMain::DeleteRowsWhere(const std::function<bool(MyVideo*)>& remove) {
  QueueListView& list = view_.queueList();
  // Each pass ends on a row that stays (or before the first row), which the
  // next pass steps over.
  for (int row = list.rowCount() - 1; row >= 0; --row) {
    int last = row;
    while (row >= 0 && remove(rowData(row))) --row;
    if (row < last) DeleteRows(row + 1, last - row);
  }
}

bool TFormMain::WorkerNames(int32_t id) const { return queue_ && queue_->workerNames(id); }

void TFormMain::FreeParkedRecords() {
  std::erase_if(parked_, [this](const std::unique_ptr<MyVideo>& job) { return !WorkerNames(job->id); });
}
