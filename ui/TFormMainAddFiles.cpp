// Turning a file into a job and a row, and the warning about files that are
// already in the list.
#include "core/DebugLog.h"
#include "core/FileKey.h"
#include "core/SysUtils.h"
#include "core/Translate.h"
#include "engine/DownloadQueue.h"
#include "engine/MyVideo.h"
#include "engine/OutputFile.h"
#include "ui/SizeText.h"
#include "ui/TFormMain.h"

#include <utility>

int TFormMain::UnfinishedRowOf(const std::string& fileKey) {
  QueueListView& list = view_.queueList();
  auto same = jobsByFile_.find(fileKey);
  if (same == jobsByFile_.end()) return -1;
  for (int32_t id : same->second) {
    int row = list.rowOfJob(id);
    if (row >= 0 && !rowData(row)->done) return row;
  }
  return -1;
}

TFormMain::Added TFormMain::AddFileToQueue(const std::string& path) {
  // A file already waiting or converting is not queued again: two jobs would
  // write the same output. Its row is brought into view and the user told;
  // a finished file may be added again, to convert it once more.
  const std::string fileKey = SameFileKey(path);
  LOCK_GRID();
  int existing = UnfinishedRowOf(fileKey);
  if (existing >= 0) view_.queueList().scrollToRow(existing);
  UNLOCK_GRID();
  if (existing >= 0) {
    DebugLog(LOG_GENERAL, "TFormMain::AddFileToQueue: [%s] already in the list", path.c_str());
    if (overviewBatch_ > 0)
      batchDuplicates_.push_back(FileNameOfPath(path));
    else
      WarnAboutDuplicates({FileNameOfPath(path)});
    return Added::AlreadyListed;
  }

  int32_t id;
  {
    SuggestLockScope suggest(*this, __FILE_NAME__, __LINE__);
    id = ++lastVideoId;
  }

  Added added = Added::NoFormat;
  LOCK_GRID();
  try {
    auto job = std::make_unique<MyVideo>();
    job->id = id;
    job->url = path;
    job->done = false;
    job->queued = true;
    job->isLocalFile = true;
    if (choices.FindConvertCommand(job->exe, job->cmd, job->ext, &job->traits)) {
      if (const int64_t limit = sizeLimit.bytes(); limit > 0) job->traits += " max-size=" + std::to_string(limit);
      job->previewSeconds = previewEveryFile;
      // Only regular files go to the queue: a pipe would keep a worker
      // waiting for ever, a folder or a device is no video. The row stays,
      // saying why, so a file the user gave never vanishes without a word.
      std::string problem = InputProblem(path);
      MyVideo* record = job.get();
      QueueListView& list = view_.queueList();
      if (!problem.empty()) {
        DebugLog(LOG_GENERAL, "TFormMain::AddFileToQueue: [%s] refused: %s", path.c_str(), problem.c_str());
        record->queued = false;
        record->done = true;
        records_.emplace(id, Record{std::move(job), {}});
        list.appendRow(FileNameOfPath(path), {"", "", "Error: " + problem}, id);
      } else {
        int64_t bytes = FileSizeOf(path);
        records_.emplace(id, Record{std::move(job), fileKey, bytes, 0});
        jobsByFile_[fileKey].push_back(id);
        list.appendRow(FileNameOfPath(path), {Arg(Tr("MainForm", "%1 MB"), {MegabytesText(bytes)}), "", "Queued"}, id);
        if (queue_) queue_->addSite(record);
      }
      // Files come from the command line, a second start and drops as well
      // as from the dialog: a row hidden behind the picture would convert
      // (or fail) unseen.
      if (view_.placeholderVisible()) view_.setPlaceholderVisible(false);
      added = Added::Row;
    }
  } catch (const std::exception& e) {
    // A failure here must not take the window down; the row may stay
    // without its job reaching the queue.
    DebugLog(LOG_GENERAL, "TFormMain::AddFileToQueue: [%s] EXCEPTION %s", path.c_str(), e.what());
  } catch (...) {
    DebugLog(LOG_GENERAL, "TFormMain::AddFileToQueue: [%s] EXCEPTION", path.c_str());
  }
  UNLOCK_GRID();
  UpdateOverview();
  return added;
}

void TFormMain::WarnAboutDuplicates(const std::vector<std::string>& names) {
  if (names.size() == 1) {
    ShowWarning("%s",
                Arg(Tr("MainForm", "\"%1\" is already in the list and was not added again."), {names[0]}).c_str());
    return;
  }
  constexpr size_t kNamed = 5;
  std::string list;
  for (size_t i = 0; i < names.size() && i < kNamed; ++i) list += (i ? ", \"" : "\"") + names[i] + "\"";
  if (names.size() > kNamed) list += ", \u2026";
  ShowWarning("%s", Arg(Tr("MainForm", "%1 files are already in the list and were not added again: %2."),
                        {std::to_string(names.size()), list})
                        .c_str());
}
