// Previews: ten seconds of a row's file through the very steps a whole file
// takes, made at once beside the batch by a worker of their own, one at a
// time, and opened in the desktop's player. A preview is never a conversion:
// it is not in the list's counts, the title or the saved queue.
#include "core/DebugLog.h"
#include "core/Messages.h"
#include "core/SysUtils.h"
#include "core/Translate.h"
#include "engine/DownloadQueue.h"
#include "engine/JobStatus.h"
#include "engine/MyVideo.h"
#include "engine/PreviewStretch.h"
#include "platform/SpecialFolders.h"
#include "ui/FailureReason.h"
#include "ui/StatusText.h"
#include "ui/TFormMain.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>

namespace {

// Previews older than this are removed at start: they were for looking, not
// for keeping.
constexpr auto kPreviewsKept = std::chrono::hours(24);

}  // namespace

std::string TFormMain::PreviewFolder() {
  std::optional<std::string> cache = platform::GetUserFolder(platform::UserFolder::Cache);
  return cache ? *cache + "/Norvale/previews/" : std::string();
}

void TFormMain::RemoveOldPreviews() {
  const std::string folder = PreviewFolder();
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(std::filesystem::symlink_status(folder, ec))) return;
  const auto oldest = std::filesystem::file_time_type::clock::now() - kPreviewsKept;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    // Norvale's own folder; still, only plain files, never through a link.
    if (!entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
    if (entry.last_write_time(ec) < oldest && !ec) std::filesystem::remove(entry.path(), ec);
  }
}

int TFormMain::PreviewTargetRow() const {
  QueueListView& list = view_.queueList();
  int row = list.selectedRow();
  if (row < 0 && list.rowCount() > 0) row = 0;
  return row;
}

bool TFormMain::CanPreview(int row) const {
  MyVideo* job = row >= 0 ? rowData(row) : nullptr;
  // A file being converted is not read twice at once.
  return job && (job->queued || job->done) && !preview_.job && queue_;
}

bool TFormMain::PreviewRow(int row) {
  if (!CanPreview(row)) return false;
  MyVideo* source = rowData(row);
  auto job = std::make_unique<MyVideo>();
  // The choices now on the panel, not the ones the row was queued with: the
  // user previews what they are about to choose.
  if (!choices.FindConvertCommand(job->exe, job->cmd, job->ext, &job->traits)) return false;
  if (const int64_t limit = sizeLimit.bytes(); limit > 0) job->traits += " max-size=" + std::to_string(limit);
  const std::string folder = PreviewFolder();
  if (folder.empty() || !platform::MakeFolders(folder)) {
    ShowWarning("%s", Arg(Tr("MainForm", "Could not make the folder for previews: %1"), {folder}).c_str());
    return false;
  }
  {
    SuggestLockScope suggest(*this, __FILE_NAME__, __LINE__);
    job->id = ++lastVideoId;
  }
  job->url = source->url;
  job->isLocalFile = true;
  job->previewSeconds = kPreviewSeconds;
  job->outputFolder = folder;
  if (!previewQueue_) {
    // A worker of its own, so a preview starts at once however busy the
    // batch is; its messages carry a worker number after the batch's.
    EngineEnv env = SystemEngineEnv();
    if (options_.probe) env.probe = *options_.probe;
    env = env.resolved();
    auto read = env.settings;
    env.settings = [read] {
      EngineSettings settings = read();
      settings.maxThreads = 1;
      settings.resume = false;
      return settings;
    };
    previewQueue_ = std::make_unique<DownloadQueue>(loop_, env, kPreviewWorker);
  }
  QueueListView& list = view_.queueList();
  preview_.rowId = source->id;
  preview_.status = list.subText(row, 2);
  preview_.progress = list.subText(row, 1);
  previewShown_[source->id] = preview_.status;
  preview_.job = std::move(job);
  list.setSubText(row, 2, kPreviewStatus);
  list.setSubText(row, 1, "");
  DebugLog(LOG_GENERAL, "TFormMain::PreviewRow: [%s] as job %d", source->url.c_str(), preview_.job->id);
  previewQueue_->addSite(preview_.job.get());
  return true;
}

void TFormMain::PreviewClick() {
  const int row = PreviewTargetRow();
  if (PreviewRow(row)) return;
  // Said plainly where nothing happens: the button is always there.
  MyVideo* job = row >= 0 ? rowData(row) : nullptr;
  std::string why;
  if (!job)
    why = Tr("MainForm", "Add a video to the list first: the preview shows ten seconds of it.");
  else if (preview_.job)
    why = Tr("MainForm", "A preview is being made; the next one can start when it is done.");
  else if (!job->queued && !job->done)
    why = Tr("MainForm", "This video is being converted. Preview it when it is done, or select another.");
  if (!why.empty()) ShowWarning("%s", why.c_str());
}

bool TFormMain::StopPreviewOf(int32_t rowId) {
  if (!preview_.job || preview_.rowId != rowId || !previewQueue_) return false;
  if (preview_.job->queued) {
    LOCK_QUEUE(previewQueue_.get());
    bool tookOut = previewQueue_->removeSite(preview_.job.get());
    UNLOCK_QUEUE(previewQueue_.get());
    if (tookOut) {
      endPreview("Stopped");
      return true;
    }
  }
  return previewQueue_->stopJob(preview_.job.get());
}

void TFormMain::PreviewMessage(platform::Message& m) {
  DownloadQueueThreadInfo* info = previewQueue_ ? previewQueue_->threadInfoAt(0) : nullptr;
  if (!info) return;
  const int32_t id = info->locked_getSiteID();
  if (!preview_.job || id != preview_.job->id) {
    if (m.msg == UM_QUEUE_DONE) info->locked_cleanupAllocatedData();
    return;
  }
  QueueListView& list = view_.queueList();
  const int row = findRow(preview_.rowId);
  if (m.msg == UM_UPDATE_PROGRESS && row >= 0) {
    list.setSubText(row, 1, std::to_string(m.lParam) + "%");
  } else if (m.msg == UM_QUEUE_DONE) {
    std::string status = info->locked_getStatusMsg();
    const std::string errorPrefix = "Error: ";
    if (status.rfind(errorPrefix, 0) == 0)
      status = errorPrefix + PlainFailureReason(status.substr(errorPrefix.size()), info->locked_getConverterLines());
    info->locked_cleanupAllocatedData();
    endPreview(status);
  }
}

void TFormMain::endPreview(const std::string& status) {
  QueueListView& list = view_.queueList();
  const int row = findRow(preview_.rowId);
  const std::string saved = preview_.job->savedAsFilename;
  if (row >= 0) {
    const std::string errorPrefix = "Error: ";
    if (status.rfind(errorPrefix, 0) == 0) {
      // Said on the row like any failure; the row's own state is unchanged.
      list.setSubText(row, 2, kPreviewFailedPrefix + status.substr(errorPrefix.size()));
    } else {
      list.setSubText(row, 2, preview_.status);
      previewShown_.erase(preview_.rowId);
    }
    list.setSubText(row, 1, preview_.progress);
  }
  DebugLog(LOG_GENERAL, "TFormMain::endPreview: job %d ended [%s]", preview_.job->id, status.c_str());
  // Kept until the next preview: the worker may still name it until then.
  finishedPreview_ = std::move(preview_.job);
  if (IsDoneStatus(status) && !saved.empty()) OpenWithDesktop(saved);
}

std::string TFormMain::CensusStatus(int row) const {
  MyVideo* job = rowData(row);
  auto shown = job ? previewShown_.find(job->id) : previewShown_.end();
  return shown != previewShown_.end() ? shown->second : view_.queueList().subText(row, 2);
}
