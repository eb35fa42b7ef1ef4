// The overview of the queue: the counts, the status line, the caption and
// the launcher's bar, and the desktop notification when the queue runs dry.
#include "core/Configuration.h"
#include "core/Translate.h"
#include "engine/JobStatus.h"
#include "engine/MyVideo.h"
#include "ui/QueueOverview.h"
#include "ui/TFormMain.h"

#include <utility>

// Rebuilds census_ from the rows alone. Finished rows are split into converted, stopped or failed
// through CensusStatus, so a row showing a preview is judged by the status it had before. Waiting
// rows add their whole work as not started. Converting rows are only listed by id; UpdateOverview
// adds their part from live timing. Failed and stopped rows do not count toward the caption's
// percentage.
void TFormMain::TakeCensus() {
  QueueListView& list = view_.queueList();
  RowCensus census;
  QueueCounts& counts = census.counts;
  counts.total = list.rowCount();
  for (int row = 0; row < list.rowCount(); ++row) {
    MyVideo* job = rowData(row);
    if (!job) continue;
    auto record = records_.find(job->id);
    // A row with no record adds zero seconds and zero bytes.
    int64_t bytes = record != records_.end() ? record->second.bytes : 0;
    double seconds = record != records_.end() ? record->second.seconds : 0;
    if (job->done) {
      std::string status = CensusStatus(row);
      if (IsDoneStatus(status)) {
        ++counts.done;
        ++census.counted;
        // A converted file adds its work as wholly done, so the fraction counts it as 1.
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

// Only the outermost batch acts; nested ones only count down. One UpdateOverview then stands for
// every call deferred during the batch. The duplicates gathered are warned about together, and
// std::exchange empties the list before the warning is shown.
TFormMain::OverviewBatch::~OverviewBatch() {
  if (--form_.overviewBatch_ > 0) return;
  if (form_.overviewPending_) {
    form_.overviewPending_ = false;
    form_.UpdateOverview();
  }
  if (!form_.batchDuplicates_.empty()) form_.WarnAboutDuplicates(std::exchange(form_.batchDuplicates_, {}));
}

// A progressOf of 0 means rows changed, so a new census is taken and every tooltip rewritten. A
// job id means only that job's progress moved: the last census is reused and only its tooltip
// changes. Inside a batch nothing is computed; the update is only marked pending.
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
    // firstRunning ends on the lowest row index among the running jobs still listed.
    if (firstRunning < 0 || row < firstRunning) firstRunning = row;
    bool writeTip = rowsChanged || id == progressOf;
    std::string tip = writeTip ? Tr("MainForm", "Converting") : std::string();
    auto timing = timing_.find(id);
    double done = 0;
    if (timing != timing_.end()) {
      const RunTiming& t = timing->second;
      double wall = now - t.started;
      // For example, 30 of 120 seconds gives 0.25, added to the tally as a partial file. With no
      // timing or a zero total it stays 0.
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
  // An empty list shows no status line.
  view_.setStatusLine(counts.total > 0 ? StatusLineText(counts) : std::string());
  UpdateSession(busy);
  // A progress report changes no file's place in the saved queue.
  if (rowsChanged) SaveQueue();
  const double fraction = work.fraction();
  // Shows, for example, "42% – Norvale", but only while busy and while some file counts toward the
  // fraction.
  view_.setWindowCaption(busy && counted > 0 ? std::to_string(WholePercent(fraction)) + "% \u2013 Norvale"
                                             : std::string("Norvale"));
  launcher_.update(options_.session.get(), busy && counted > 0, fraction, counts.converting + counts.waiting);
  // With many rows the one converting would scroll out of sight.
  if (firstRunning >= 0 && list.rowKey(firstRunning) != shownRunningJob_) {
    shownRunningJob_ = list.rowKey(firstRunning);
    list.followRow(firstRunning);
  }
}

namespace {

// "12 files converted, 1 failed, 2 stopped": the parts that are not zero,
// "converted" always.
std::string FinishedText(int converted, int failed, int stopped) {
  // "converted" is always said, even at zero: "0 files converted, 2 failed".
  std::string text = converted == 1 ? Tr("MainForm", "1 file converted")
                                    : Arg(Tr("MainForm", "%1 files converted"), {std::to_string(converted)});
  if (failed > 0) text += ", " + Arg(Tr("MainForm", "%1 failed"), {std::to_string(failed)});
  if (stopped > 0) text += ", " + Arg(Tr("MainForm", "%1 stopped"), {std::to_string(stopped)});
  return text;
}

}  // namespace

// Acts only when busy changes. Turning busy records the ids already finished, so the later notice
// counts only this spell's files, and keeps the machine awake. Turning idle releases that and
// notifies only when the window is not active.
void TFormMain::UpdateSession(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  auto& session = options_.session;
  QueueListView& list = view_.queueList();
  if (busy) {
    finishedBefore_.clear();
    for (int row = 0; row < list.rowCount(); ++row)
      if (MyVideo* job = rowData(row); job && job->done) finishedBefore_.insert(job->id);
    if (session) session->inhibitSleep(Tr("MainForm", "Converting videos"));
    return;
  }
  // Without a session there is no sleep block and no notice, but busy_ still follows.
  if (!session) return;
  session->release();
  if (view_.windowActive()) return;  // the user sees the list
  int converted = 0;
  int failed = 0;
  int stopped = 0;
  for (int row = 0; row < list.rowCount(); ++row) {
    MyVideo* job = rowData(row);
    if (!job || !job->done || finishedBefore_.count(job->id)) continue;
    // Column 2 is read directly here, not through CensusStatus.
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
  // The button's callback may run after the window is gone; the weak pointer lets it check alive_
  // before using this.
  std::weak_ptr<int> alive = alive_;
  session->notify(FinishedText(converted, failed, stopped), Arg(Tr("MainForm", "Saved in %1"), {folder}),
                  Tr("MainForm", "Open folder"), [this, alive, folder] {
                    if (alive.lock()) OpenWithDesktop(folder);
                  });
}
