// The queue list: turning files into jobs and rows, the two window locks, and
// the handlers that change rows when workers report.
#include "core/Configuration.h"
#include "core/DebugLog.h"
#include "core/FileKey.h"
#include "core/SysUtils.h"
#include "core/Translate.h"
#include "engine/DownloadQueue.h"
#include "engine/JobStatus.h"
#include "engine/MyVideo.h"
#include "engine/OutputFile.h"
#include "platform/Clock.h"
#include "platform/DurableFile.h"
#include "ui/FailureReason.h"
#include "ui/QueueOverview.h"
#include "ui/SavedQueue.h"
#include "ui/SizeText.h"
#include "ui/TFormMain.h"

#include <algorithm>
#include <utility>

namespace {

// The file-name part of a path.
std::string FileNamePart(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string OwnerText(const char* file, int line) {
  return std::string(file) + ":" + std::to_string(line) + ", thread: " + std::to_string(platform::CurrentThreadId());
}

// One of the window's two locks with what its traces and owner text need:
// the grid lock and the suggest lock differ only in these.
struct WindowLock {
  platform::RecursiveLock* lock;
  std::string& owner;
  uint32_t level;
  const char* name;      // "Grid" or "Suggest"
  const char* lockName;  // as the FAILED line calls it
};

// Take and Release are the window locks' own implementation, which the
// thread-safety check cannot follow (it sees neither the null lock nor the
// owner text through the reference); LockGrid and the others state the
// contract that callers are checked against.
bool Take(const WindowLock& w, const char* file, int line) NO_THREAD_SAFETY_ANALYSIS {
  DebugLog(w.level, "TFormMain::Lock%s: BEGIN (%s:%d)", w.name, file, line);
  if (!w.lock) {
    DebugLog(w.level, "TFormMain::Lock%s: FAILED, could not get %s mutex (%s:%d)", w.name, w.lockName, file, line);
    return false;
  }
  w.lock->lock();
  w.owner = OwnerText(file, line);
  DebugLog(w.level, "TFormMain::Lock%s: END (%s:%d)", w.name, file, line);
  return true;
}

bool Release(const WindowLock& w, const char* file, int line) NO_THREAD_SAFETY_ANALYSIS {
  DebugLog(w.level, "TFormMain::Unlock%s: BEGIN (%s:%d)", w.name, file, line);
  // The owner text is the lock's: cleared while it is still held.
  w.owner = "No-one";
  if (w.lock) w.lock->unlock();
  DebugLog(w.level, "TFormMain::Unlock%s: END (%s:%d)", w.name, file, line);
  return true;
}

}  // namespace

bool TFormMain::LockGrid(const char* file, int line) NO_THREAD_SAFETY_ANALYSIS {
  windowThread_.AssertOnThread();
  return Take({gridViewLock_.get(), gridLockOwner, LOG_GRID_LOCK, "Grid", "gridViewLock"}, file, line);
}

bool TFormMain::UnlockGrid(const char* file, int line) NO_THREAD_SAFETY_ANALYSIS {
  windowThread_.AssertOnThread();
  return Release({gridViewLock_.get(), gridLockOwner, LOG_GRID_LOCK, "Grid", "gridViewLock"}, file, line);
}

bool TFormMain::LockSuggest(const char* file, int line) NO_THREAD_SAFETY_ANALYSIS {
  windowThread_.AssertOnThread();
  return Take({suggestMutex_.get(), suggestLockOwner, LOG_SUGGEST_LOCK, "Suggest", "suggestLock"}, file, line);
}

bool TFormMain::UnlockSuggest(const char* file, int line) NO_THREAD_SAFETY_ANALYSIS {
  windowThread_.AssertOnThread();
  return Release({suggestMutex_.get(), suggestLockOwner, LOG_SUGGEST_LOCK, "Suggest", "suggestLock"}, file, line);
}

int TFormMain::UnfinishedRowOf(const std::string& fileKey) {
  QueueListView& list = view_.queueList();
  auto same = jobsByFile_.find(fileKey);
  if (same == jobsByFile_.end()) return -1;
  for (int32_t id : same->second) {
    int row = list.rowOfJob(id);
    if (row >= 0 && !list.rowData(row)->done) return row;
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
      batchDuplicates_.push_back(FileNamePart(path));
    else
      WarnAboutDuplicates({FileNamePart(path)});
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
        list.appendRow(FileNamePart(path), {"", "", "Error: " + problem}, record);
      } else {
        int64_t bytes = FileSizeOf(path);
        records_.emplace(id, Record{std::move(job), fileKey, bytes, 0});
        jobsByFile_[fileKey].push_back(id);
        list.appendRow(FileNamePart(path), {Arg(Tr("MainForm", "%1 MB"), {MegabytesText(bytes)}), "", "Queued"},
                       record);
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

void TFormMain::TakeCensus() {
  QueueListView& list = view_.queueList();
  RowCensus census;
  QueueCounts& counts = census.counts;
  counts.total = list.rowCount();
  for (int row = 0; row < list.rowCount(); ++row) {
    MyVideo* job = list.rowData(row);
    if (!job) continue;
    auto record = records_.find(job->id);
    int64_t bytes = record != records_.end() ? record->second.bytes : 0;
    double seconds = record != records_.end() ? record->second.seconds : 0;
    if (job->done) {
      std::string status = list.subText(row, 2);
      if (IsDoneStatus(status)) {
        ++counts.done;
        ++census.counted;
        census.work.add(seconds, bytes, 1);
      } else if (status == "Stopped") {
        ++counts.stopped;
      } else {
        ++counts.failed;
      }
      continue;
    }
    ++census.counted;
    if (job->queued) {
      ++counts.waiting;
      census.work.add(seconds, bytes, 0);
      continue;
    }
    ++counts.converting;
    census.running.push_back(job->id);
  }
  census_ = std::move(census);
}

TFormMain::OverviewBatch::~OverviewBatch() {
  if (--form_.overviewBatch_ > 0) return;
  if (form_.overviewPending_) {
    form_.overviewPending_ = false;
    form_.UpdateOverview();
  }
  if (!form_.batchDuplicates_.empty()) form_.WarnAboutDuplicates(std::exchange(form_.batchDuplicates_, {}));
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

void TFormMain::UpdateOverview(int32_t progressOf) {
  bool rowsChanged = progressOf == 0;
  if (overviewBatch_ > 0) {
    overviewPending_ = true;
    return;
  }
  if (rowsChanged) TakeCensus();
  QueueListView& list = view_.queueList();
  QueueCounts counts = census_.counts;
  double now = secondsNow();
  WorkTally work = census_.work;  // the running files' parts added below
  int counted = census_.counted;  // files that are or will be converted
  int firstRunning = -1;
  for (int32_t id : census_.running) {
    int row = findRow(id);
    if (row < 0) continue;
    if (firstRunning < 0 || row < firstRunning) firstRunning = row;
    bool writeTip = rowsChanged || id == progressOf;
    std::string tip = writeTip ? Tr("MainForm", "Converting") : std::string();
    auto timing = timing_.find(id);
    double done = 0;
    if (timing != timing_.end()) {
      const RunTiming& t = timing->second;
      double wall = now - t.started;
      if (t.total > 0) done = static_cast<double>(t.done) / static_cast<double>(t.total);
      std::optional<double> speed = ConversionSpeed(t.done, wall);
      std::optional<int64_t> left = SecondsLeft(t.done, t.total, wall);
      if (writeTip && speed) tip += ", " + SpeedText(*speed);
      if (writeTip && left) tip += ", " + Arg(Tr("MainForm", "about %1 left"), {TimeLeftText(*left)});
    }
    auto record = records_.find(id);
    if (record != records_.end()) work.add(record->second.seconds, record->second.bytes, done);
    if (writeTip) list.setRowToolTip(row, tip);
  }
  bool busy = counts.converting + counts.waiting > 0;
  // Measured from the start of each busy spell: an idle hour in between is
  // no slow conversion.
  if (busy)
    timeLeft_.update(now, convertedSeconds_, work.secondsLeft());
  else
    timeLeft_.reset();
  counts.secondsLeft = timeLeft_.secondsLeft();
  view_.setStatusLine(counts.total > 0 ? StatusLineText(counts) : std::string());
  UpdateSession(busy);
  // A progress report changes no file's place in the saved queue.
  if (rowsChanged) SaveQueue();
  const double fraction = work.fraction();
  view_.setWindowCaption(busy && counted > 0 ? std::to_string(WholePercent(fraction)) + "% \u2013 Norvale"
                                             : std::string("Norvale"));
  launcher_.update(options_.session.get(), busy && counted > 0, fraction, counts.converting + counts.waiting);
  // With many rows the one converting would scroll out of sight.
  if (firstRunning >= 0 && list.rowData(firstRunning)->id != shownRunningJob_) {
    shownRunningJob_ = list.rowData(firstRunning)->id;
    list.followRow(firstRunning);
  }
}

namespace {

// "12 files converted, 1 failed, 2 stopped": the parts that are not zero,
// "converted" always.
std::string FinishedText(int converted, int failed, int stopped) {
  std::string text = converted == 1 ? Tr("MainForm", "1 file converted")
                                    : Arg(Tr("MainForm", "%1 files converted"), {std::to_string(converted)});
  if (failed > 0) text += ", " + Arg(Tr("MainForm", "%1 failed"), {std::to_string(failed)});
  if (stopped > 0) text += ", " + Arg(Tr("MainForm", "%1 stopped"), {std::to_string(stopped)});
  return text;
}

}  // namespace

void TFormMain::UpdateSession(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  auto& session = options_.session;
  QueueListView& list = view_.queueList();
  if (busy) {
    finishedBefore_.clear();
    for (int row = 0; row < list.rowCount(); ++row)
      if (MyVideo* job = list.rowData(row); job && job->done) finishedBefore_.insert(job->id);
    if (session) session->inhibitSleep(Tr("MainForm", "Converting videos"));
    return;
  }
  if (!session) return;
  session->release();
  if (view_.windowActive()) return;  // the user sees the list
  int converted = 0;
  int failed = 0;
  int stopped = 0;
  for (int row = 0; row < list.rowCount(); ++row) {
    MyVideo* job = list.rowData(row);
    if (!job || !job->done || finishedBefore_.count(job->id)) continue;
    std::string status = list.subText(row, 2);
    if (IsDoneStatus(status))
      ++converted;
    else if (status == "Stopped")
      ++stopped;
    else
      ++failed;
  }
  // Where the workers wrote (the preferences change only on this thread).
  std::string folder = UsableOutputFolder(Config().prefs.SaveTo);
  std::weak_ptr<int> alive = alive_;
  session->notify(FinishedText(converted, failed, stopped), Arg(Tr("MainForm", "Saved in %1"), {folder}),
                  Tr("MainForm", "Open folder"), [this, alive, folder] {
                    if (alive.lock()) OpenWithDesktop(folder);
                  });
}

void TFormMain::OpenSavedQueue(SavedQueueContents* saved) {
  std::string error;
  platform::FileSystem& files = options_.files ? *options_.files : platform::SystemFileSystem();
  savedQueue_ = SavedQueueFile::Claim(options_.queueScope, &error, files);
  if (!savedQueue_) {
    DebugLog(LOG_GENERAL, "TFormMain::OpenSavedQueue: the queue will not be kept: %s", error.c_str());
    return;
  }
  queueTimer_ = loop_.createTimer();
  queueTimer_->setInterval(1000);
  queueTimer_->setHandler([this] {
    if (queueDirty_)
      WriteQueueNow();
    else
      queueTimer_->setEnabled(false);
  });
  *saved = savedQueue_->read();
  using State = SavedQueueContents::State;
  // The one file per user of earlier versions, left by a crash before an
  // upgrade: the first window of a scope offers it, and it goes once its
  // files are in this window's own file.
  if (saved->state == State::Missing && !options_.queueScope.empty() &&
      savedQueue_->path() == SavedQueuePath(options_.queueScope, 1)) {
    SavedQueueContents legacy = ReadSavedQueue(SavedQueuePath(), files);
    if (legacy.state == State::Read) {
      *saved = std::move(legacy);
      legacyQueue_ = SavedQueuePath();
    }
  }
  if (saved->state != State::Corrupt && saved->state != State::TooLarge) return;
  // Not offered, and moved out of the way so the next start does not meet
  // it again; kept for whoever wants to look into it, and the user is told
  // where.
  bool corrupt = saved->state == State::Corrupt;
  std::string path = savedQueue_->path();
  std::string where = savedQueue_->setAside(corrupt ? "corrupt" : "too-large", &error);
  DebugLog(LOG_GENERAL, "TFormMain::OpenSavedQueue: saved queue %s refused (%s), %s", path.c_str(),
           corrupt ? saved->problem.c_str() : (std::to_string(saved->count) + " files").c_str(),
           where.empty() ? error.c_str() : ("kept as " + where).c_str());
  std::string text = corrupt ? Tr("MainForm", "The list of files left to convert at the last quit could not be read.")
                             : Arg(Tr("MainForm",
                                      "The list of files left to convert at the last quit holds %1 files, more than "
                                      "Norvale restores at once (%2)."),
                                   {std::to_string(saved->count), std::to_string(kMaxRestoredFiles)});
  text += "\n\n" + (where.empty() ? Arg(Tr("MainForm", "It could not be moved aside: %1"), {error})
                                  : Arg(Tr("MainForm", "It was kept as %1"), {where}));
  ShowWarning("%s", text.c_str());
  saved->files.clear();
  // A file that stayed is left alone: writing over it would lose it.
  if (where.empty()) savedQueue_.reset();
}

namespace {

// The file name, for a question that names files: the folders would make
// the box as wide as the screen.
std::string FileNameOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void TFormMain::OfferSavedQueue(const std::vector<std::string>& saved) {
  if (!saved.empty()) {
    std::string question = saved.size() == 1
                               ? Tr("MainForm", "Continue converting 1 file?")
                               : Arg(Tr("MainForm", "Continue converting %1 files?"), {std::to_string(saved.size())});
    // The user decides on these files: the first few by name.
    constexpr size_t kNamed = 5;
    question += "\n";
    for (size_t i = 0; i < saved.size() && i < kNamed; ++i) question += "\n" + FileNameOf(saved[i]);
    if (saved.size() > kNamed)
      question += "\n" + Arg(Tr("MainForm", "and %1 more"), {std::to_string(saved.size() - kNamed)});
    // Yes keeps the user's files: Enter must not throw them away.
    bool yes = view_.askYesByDefault(question, Tr("MainForm", "Yes"), Tr("MainForm", "No"));
    if (yes && !closing_) {
      OverviewBatch batch(*this);
      for (const std::string& file : saved) AddFileToQueue(file);
    }
  }
  // The window closed while a box of the start was open (a kill, a
  // logout): no answer was given, and the saved files stay as they are for
  // the next start.
  if (closing_) return;
  savingQueue_ = true;
  // Forces a write: "No" forgets the saved files even when nothing else is queued.
  savedFiles_ = saved;
  queueDirty_ = true;
  bool adopting = !legacyQueue_.empty();
  if (WriteQueueNow(adopting) && adopting) {
    platform::FileSystem& files = options_.files ? *options_.files : platform::SystemFileSystem();
    if (files.remove(legacyQueue_) == 0) files.syncDirectory(platform::FolderOfPath(legacyQueue_));
  }
}

void TFormMain::SaveQueue() {
  if (!savingQueue_) return;
  queueDirty_ = true;
  // Within a second of the last write the timer writes it.
  if (queueTimer_->enabled()) return;
  WriteQueueNow();
  queueTimer_->setEnabled(true);
}

bool TFormMain::WriteQueueNow(bool evenIfSame) {
  if (!savedQueue_ || !queueDirty_) return false;
  queueDirty_ = false;
  std::vector<std::string> files;
  QueueListView& list = view_.queueList();
  for (int row = 0; row < list.rowCount(); ++row) {
    MyVideo* job = list.rowData(row);
    if (job && !job->done) files.push_back(job->url);
  }
  if (files == savedFiles_ && !evenIfSame) return true;
  std::string error;
  if (!savedQueue_->write(files, &error)) {
    if (!queueWriteFailed_) DebugLog(LOG_GENERAL, "TFormMain::WriteQueueNow: %s", error.c_str());
    queueWriteFailed_ = true;
    queueDirty_ = true;  // tried again at the next tick
    return false;
  }
  queueWriteFailed_ = false;
  savedFiles_ = std::move(files);
  return true;
}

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

void TFormMain::DeleteRows(int first, int count) {
  QueueListView& list = view_.queueList();
  std::vector<MyVideo*> jobs;
  jobs.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int row = first; row < first + count; ++row) jobs.push_back(list.rowData(row));
  list.deleteRows(first, count);
  for (MyVideo* job : jobs) {
    if (!job) continue;
    int32_t id = job->id;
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
    while (row >= 0 && remove(list.rowData(row))) --row;
    if (row < last) DeleteRows(row + 1, last - row);
  }
}

bool TFormMain::WorkerNames(int32_t id) const { return queue_ && queue_->workerNames(id); }

void TFormMain::FreeParkedRecords() {
  std::erase_if(parked_, [this](const std::unique_ptr<MyVideo>& job) { return !WorkerNames(job->id); });
}

int32_t TFormMain::reportedSiteId(platform::Message& m, const char* handler) {
  DefaultHandler(m);
  DebugLog(LOG_GENERAL, "TFormMain::%s: BEGIN", handler);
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
  int32_t id = info->locked_getSiteID();
  if (id == 0) DebugLog(LOG_GENERAL, "TFormMain::%s: END - no site", handler);
  return id;
}

void TFormMain::DownloadQueueUpdateStatusHandler(platform::Message& m) {
  int32_t id = reportedSiteId(m, "DownloadQueueUpdateStatusHandler");
  if (id == 0) return;
  // A worker reports a new job: the record of its last one may go now.
  if (!parked_.empty()) FreeParkedRecords();
  DebugLog(LOG_GENERAL, "TFormMain::DownloadQueueUpdateStatusHandler: Site id [%d]. Locking grid", id);
  DownloadQueueThreadInfo* info = queue_->threadInfoAt(m.wParam);
  std::string status = info->locked_getStatusMsg();
  std::string title = info->locked_getTitle();
  if (status == "Converting") timing_[id] = RunTiming{secondsNow(), 0, 0};
  const std::string errorPrefix = "Error: ";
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
      list.rowData(row)->done = true;
      // Only a converted file is "100%"; a failed or stopped one shows no
      // percentage at all, so its row never reads like a success.
      bool converted = IsDoneStatus(list.subText(row, 2));
      list.setSubText(row, 1, converted ? "100%" : "");
      // The speed and time left were the running job's; a finished row says
      // where its file went instead, which matters most when the name had
      // to change ("holiday_1.mp4" beside its source).
      const std::string& saved = list.rowData(row)->savedAsFilename;
      list.setRowToolTip(row, converted && !saved.empty() ? Arg(Tr("MainForm", "Saved as %1"), {saved}) : "");
      auto timing = timing_.find(id);
      // A converted file got to its end, whatever its last report said.
      if (converted && timing != timing_.end() && timing->second.total > 0)
        convertedSeconds_ += static_cast<double>(std::max<int64_t>(timing->second.total - timing->second.done, 0));
      timing_.erase(id);
    }
  } catch (...) {
    DebugLog(LOG_GENERAL, "TFormMain::DownloadQueueDoneHandler: EXCEPTION updating site in list");
  }
  DebugLog(LOG_GENERAL, "TFormMain::DownloadQueueDoneHandler: Unlock grid");
  UNLOCK_GRID();
  queue_->threadInfoAt(m.wParam)->locked_cleanupAllocatedData();
  UpdateOverview();
  DebugLog(LOG_GENERAL, "TFormMain::DownloadQueueDoneHandler: END");
}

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
  UpdateOverview(id);
  DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_UpdateProgress: END");
}

void TFormMain::TakeProgress(int32_t id, int64_t done, int64_t total, double probedSeconds) {
  auto record = records_.find(id);
  if (record != records_.end() && probedSeconds > 0) record->second.seconds = probedSeconds;
  auto timing = timing_.find(id);
  if (timing == timing_.end() || total <= 0) return;  // 0 of 0: the worker's start
  RunTiming& t = timing->second;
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
  convertedSeconds_ += static_cast<double>(std::max<int64_t>(done - t.done, 0));
  t.done = done;
  t.total = total;
  // The converter's own figure, until the probe's is known.
  if (done < total && record != records_.end() && record->second.seconds <= 0)
    record->second.seconds = static_cast<double>(total);
}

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

void TFormMain::MessageHandler_Stop(platform::Message& m) {
  DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_Stop: BEGIN");
  DefaultHandler(m);
  if (queue_) {
    DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_Stop: Stopping downloads");
    queue_->stopDownloads(false);
  }
}

void TFormMain::DownloadCompleteHandler(platform::Message& m) {
  DefaultHandler(m);
  DebugLog(LOG_GENERAL, "TFormMain::DownloadCompleteHandler[%d]: BEGIN", 1);
  DebugLog(LOG_GENERAL, "TFormMain::DownloadCompleteHandler[%d]: END", 2);
}

void TFormMain::DownloadQueueUpdateIconHandler(platform::Message& m) {
  DefaultHandler(m);
  DebugLog(LOG_GENERAL, "TFormMain::DownloadQueueUpdateIconHandler: Not used");
}

void TFormMain::DownloadThreadPopupHandler(platform::Message& m) {
  DebugLog(LOG_GENERAL, "TFormMain::DownloadThreadPopupHandler: BEGIN");
  DefaultHandler(m);
  DebugLog(LOG_GENERAL, "TFormMain::DownloadThreadPopupHandler: END - Not used");
}

void TFormMain::MessageHandler_SetStopState(platform::Message& m) {
  DefaultHandler(m);
  DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_SetStopState: - NOT USED");
}

void TFormMain::MessageHandler_ShowActiveDownloadCount(platform::Message& m) {
  DefaultHandler(m);
  DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_ShowActiveDownloadCount: Not used");
}

void TFormMain::MessageHandler_SetPauseState(platform::Message& m) {
  DefaultHandler(m);
  DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_SetPauseState: Not used");
}
