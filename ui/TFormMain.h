#pragma once

#include "platform/DesktopSession.h"
#include "platform/EventLoop.h"
#include "platform/FileSystem.h"
#include "platform/MediaProbe.h"
#include "platform/RecursiveLock.h"
#include "platform/ThreadAnnotations.h"
#include "platform/ThreadCheck.h"
#include "profiles/ProfileChoices.h"
#include "ui/InstanceHandoffReceiver.h"
#include "ui/LauncherProgress.h"
#include "ui/MainWindowView.h"
#include "ui/QueueListView.h"
#include "ui/QueueOverview.h"
#include "ui/SizeLimitChoice.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class DownloadQueue;
class SavedQueueFile;
struct MyVideo;
struct SavedQueueContents;

// The main window's logic: start-up, the dispatch of the private messages,
// the queue list and its handlers, the user's commands and the close. It owns
// the job queue, the device choice and every job record for the whole run.
// Everything here runs on the user-interface thread; workers only post.
class TFormMain {
 public:
  struct Options {
    // The file arguments (without the program's own path).
    std::vector<std::string> args;
    // The headless mode runs the same logic but never writes the preferences.
    bool savePreferences = true;
    // What the workers check sources and outputs with; unset: the system's
    // ffprobe. Tests whose stand-in converter writes no media set nullptr.
    std::optional<std::shared_ptr<platform::MediaProbe>> probe;
    // Told when the queue finishes while the window is not active, and asked
    // not to suspend while files convert; unset, nobody is (the headless
    // mode, which has no desktop to tell).
    std::shared_ptr<platform::DesktopSession> session;
    // Keeps the files still to convert in a saved queue as the queue changes
    // and offers them at the next start (the window only: a headless run is
    // given its files every time). The file is the first free slot of
    // queueScope (ui/SavedQueue.h), so two windows never share one.
    bool keepQueue = false;
    std::string queueScope;
    // Where the saved queue is written; unset, the real file system.
    platform::FileSystem* files = nullptr;
  };

  // The construction of the window: loads the preferences and posts UM_INIT,
  // so the window is shown before InitHandler runs.
  TFormMain(platform::EventLoop& loop, MainWindowView& view, Options options);
  ~TFormMain();
  TFormMain(const TFormMain&) = delete;
  TFormMain& operator=(const TFormMain&) = delete;

  // Every message for the window comes through here: the private messages
  // and the hit test go to their handlers, anything else to DefaultHandler.
  void Dispatch(platform::Message& message);
  void DefaultHandler(platform::Message& message);

  // Message handlers.
  void InitHandler(platform::Message& message);
  void DownloadCompleteHandler(platform::Message& message);
  void DownloadQueueUpdateIconHandler(platform::Message& message);
  void DownloadQueueUpdateStatusHandler(platform::Message& message);
  void DownloadQueueDoneHandler(platform::Message& message);
  void DownloadThreadPopupHandler(platform::Message& message);
  void MessageHandler_Stop(platform::Message& message);
  void MessageHandler_SetStopState(platform::Message& message);
  void MessageHandler_ShowActiveDownloadCount(platform::Message& message);
  void MessageHandler_SetPauseState(platform::Message& message);
  void MessageHandler_UpdateProgress(platform::Message& message);
  void NewInstanceStartedHandler(platform::Message& message);
  void MessageHandler_UpdateSize(platform::Message& message);
  void MessageHandler_CheckSuggestPlayer(platform::Message& message);
  void MessageHandler_NewVersionAvailable(platform::Message& message);
  void MessageHandler_WMNCHitTest(platform::Message& message);

  // Form events.
  void FormShow();
  // Whether the window may close now: with files still converting or
  // waiting, the user is asked first.
  bool FormCloseQuery();
  // Saves the settings and the saved queue and stops the conversions; a
  // settings file that could not be written is told in a box, unless the
  // close comes from closingForSignal.
  void FormClose();
  // A pick in the size-limit list; "Custom…" asks for a size.
  void SizeLimitPicked();
  // The close that follows is a kill, Ctrl+C or a logout: no box waits for
  // the user.
  void closingForSignal() { closingForSignal_ = true; }
  // The emergency end after a failed initialisation.
  void shutDown();
  // Whether shutDown ended the start; the program then exits with status 1.
  bool startFailed() const { return startFailed_; }

  // Adding many files at once (dialog, drop, command line, a second start, the
  // headless mode's list):
  // the overview and the saved queue are brought up to date once, at the
  // end, instead of after each file.
  struct OverviewBatch {
    explicit OverviewBatch(TFormMain& form) : form_(form) { ++form_.overviewBatch_; }
    ~OverviewBatch();
    OverviewBatch(const OverviewBatch&) = delete;
    OverviewBatch& operator=(const OverviewBatch&) = delete;
    TFormMain& form_;
  };
  // Turns one file into a job and a row; inside an OverviewBatch, files
  // already waiting or converting are named together at the batch's end.
  // Says whether a row was made (also for a file refused with its reason),
  // the file was already waiting or converting, or no output format of the
  // chosen device matches.
  enum class Added { Row, AlreadyListed, NoFormat };
  Added AddFileToQueue(const std::string& path);

  // Files and folders dropped on the window: a file is queued as it is, a
  // folder adds the video files inside it (and in its folders, hidden ones
  // left out) in name order.
  void FilesDropped(const std::vector<std::string>& paths);
  // The video files in folder and below, by the file dialog's extensions,
  // in name order (letter case ignored, folder by folder).
  static std::vector<std::string> VideoFilesIn(const std::string& folder);

  // Queue commands.
  bool AddFilesFromDialog();
  void ButtonAddFileClick();
  void ImageListviewMouseMove(int x, int y);
  void ImageListviewClick();
  void ListviewQueueSelectItem();
  // Removes the selected row; a running one is stopped instead, after a
  // question, and its row stays to say so.
  void ButtonDeleteURLClick();
  // The row menu's "Stop": ends the selected row's conversion, or takes a
  // waiting file out of the queue.
  void StopClick();
  // Previews: ten seconds from the middle of a row's file with the choices
  // now on the panel, opened in the desktop's player when made. The
  // selected row, or the first.
  void PreviewClick();
  bool PreviewRow(int row);
  // A row can be previewed while it waits or after it ended, one preview
  // at a time.
  bool CanPreview(int row) const;
  int PreviewTargetRow() const;
  bool PreviewRunning() const { return preview_.job != nullptr; }
  // The worker number of the previews' own worker, in its messages.
  static constexpr int kPreviewWorker = 10;
  // $XDG_CACHE_HOME/Norvale/previews/
  static std::string PreviewFolder();
  // Stops every unfinished job (the headless mode's Ctrl+C).
  void StopAllJobs();
  // Files converting or waiting.
  int UnfinishedCount() const;
  // Whether the selected row's job can be stopped (converting or waiting).
  bool CanStopSelected() const;
  // "Details…": why the selected row's file was not converted, with the
  // converter's last lines of output.
  void DetailsClick();
  // Whether the selected row failed or was stopped, so it has details.
  bool HasDetailsSelected() const;
  // A double-click on a row: a converted file opens, a failed or stopped
  // one shows its details.
  void ListviewQueueDblClick();
  // The row menu for a converted file: open it with the user's player, show
  // its folder.
  void OpenClick();
  void ShowInFolderClick();
  bool IsSelectedConverted() const;
  // The row menu for a finished row (converted, failed or stopped): queues
  // the file again with the device and options chosen now; a failed or
  // stopped row gives way to the new one.
  void ConvertAgainClick();
  bool IsSelectedFinished() const;
  // Opens a file, folder or address with the desktop's default program;
  // says so in a warning when that cannot be done.
  void OpenWithDesktop(const std::string& target);
  void Clearfinished1Click();
  void Clearqueued1Click();
  void ButtonOpenSaveToClick();
  void EditSaveToChange();
  void LabelAdvancedClick();
  void LabelAdvancedMouseEnter();
  void LabelAdvancedMouseLeave();
  void sBitBtn1Click();
  void ButtonHelpClick();
  // A link in the help leading out of it: opened by the desktop.
  void OutsideLinkClick(const std::string& target);
  void Image1Click();
  void ButtonSettingsClick();
  void ButtonAboutClick();
  void AlertWindowLinkClick(const std::string& target);

  // The handed-over arguments of a second start, on the UI thread.
  void OneInstance1InstanceStarted(const std::vector<std::string>& params);

  // The window's two locks (see gridViewLock_ and suggestMutex_). Only the
  // window's thread takes them; a debug build stops at a call from any
  // other thread. Prefer GridLockScope / SuggestLockScope to a pair.
  bool LockGrid(const char* file, int line) ACQUIRE(gridViewLock_);
  bool UnlockGrid(const char* file, int line) RELEASE(gridViewLock_);
  bool LockSuggest(const char* file, int line) ACQUIRE(suggestMutex_);
  bool UnlockSuggest(const char* file, int line) RELEASE(suggestMutex_);

  // The job a row shows, nullptr past the end or for a row made without one.
  // The list keeps only the job's id: the records are the logic's.
  MyVideo* rowData(int row) const;

  // Job records held: one per row, plus at most one per worker for a row
  // removed while the worker still names its last job.
  size_t JobRecordCount() const { return records_.size() + parked_.size(); }

  // Whether the placeholder picture's cursor is the hand (over its button).
  bool placeholderHandCursor() const { return placeholderHand_; }
  // The placeholder picture's clickable area, in picture coordinates.
  static bool InPlaceholderButton(int x, int y);

  // Runs the player suggestion for an extension id (set by whoever provides
  // the suggestion dialog; unset, the message is only logged).
  std::function<void(int extensionId)> checkSuggestPlayer;
  // Told after every handled message, so an observer (the headless mode)
  // can see the rows settle.
  std::function<void()> afterMessage;
  // Seconds on a clock that only goes forward, for speeds and times left;
  // tests set their own.
  std::function<double()> secondsNow;

  ProfileChoices choices;
  SizeLimitChoice sizeLimit;
  // Headless --preview: every file added from now on is previewed, that
  // many seconds of it, instead of converted whole.
  double previewEveryFile = 0;
  DownloadQueue* downloadQueue = nullptr;
  int32_t lastVideoId GUARDED_BY(suggestMutex_) = 0;
  std::string gridLockOwner GUARDED_BY(gridViewLock_) = "No-one";
  std::string suggestLockOwner GUARDED_BY(suggestMutex_) = "No-one";

 private:
  // A report of the previews' worker.
  void PreviewMessage(platform::Message& m);
  void endPreview(const std::string& status);
  bool StopPreviewOf(int32_t rowId);
  void RemoveOldPreviews();
  // A row's status for the counts: its own, under a preview's text.
  std::string CensusStatus(int row) const;
  // Finds the row whose job id a worker reports; -1 when the row is gone.
  // The list keeps an index, so this costs the same with ten rows or ten
  // thousand.
  int findRow(int32_t siteId) const;
  // The row of a file still waiting or converting, by its key in
  // jobsByFile_; -1 if none.
  int UnfinishedRowOf(const std::string& fileKey);
  // Removes rows first .. first + count - 1 and lets their job records go
  // (see records_).
  void DeleteRows(int first, int count);
  void DeleteRow(int row) { DeleteRows(row, 1); }
  // Removes the rows whose job remove() accepts. It is asked once per row,
  // from the last row up, and each run of neighbouring rows goes at once, so
  // clearing a long list takes linear time.
  void DeleteRowsWhere(const std::function<bool(MyVideo*)>& remove);
  // Frees the parked records no worker names any more.
  void FreeParkedRecords();
  // Whether a worker's slot still names job id (it keeps a pointer to the
  // record of its last job, also after the job ended).
  bool WorkerNames(int32_t id) const;
  // The common start of the four row handlers: the id of the reporting
  // worker's job, or 0 when the report is to be ignored.
  int32_t reportedSiteId(platform::Message& message, const char* handler);
  // Stops one job: a waiting one leaves the queue and its row says
  // "Stopped" at once; a running one's converter is ended and its worker
  // reports the end. False when there was nothing to stop.
  bool StopJob(MyVideo* job);

  platform::EventLoop& loop_;
  MainWindowView& view_;
  Options options_;
  // Keeps the handed-over paths (pendingParams) until UM_NEW_INSTANCE_STARTED.
  InstanceHandoffReceiver handoff_;
  // The thread that built the form: the window's (or the headless mode's
  // main) thread, which runs every handler.
  platform::ThreadCheck windowThread_;
  // Both locks are only ever taken on windowThread_ (workers post messages
  // and never touch rows), so they never make anyone wait; they stay locks
  // for their traces (owner, file and line in LOG_GRID_LOCK and
  // LOG_SUGGEST_LOCK) and for re-entry from a handler that a modal box runs
  // while a lock is held.
  // The scopes name the locks in their contracts.
  friend class GridLockScope;
  friend class SuggestLockScope;
  // suggestMutex_ guards lastVideoId and the player suggestion's decision.
  std::unique_ptr<platform::RecursiveLock> suggestMutex_;
  // gridViewLock_ guards the queue list's rows and their job records as the
  // handlers change them (rows added, removed, their texts).
  std::unique_ptr<platform::RecursiveLock> gridViewLock_;
  std::unique_ptr<DownloadQueue> queue_;
  // Previews (TFormMainPreview.cpp): the one being made, and the last one,
  // whose record its worker may still name; both outlive the worker.
  struct PreviewRun {
    std::unique_ptr<MyVideo> job;
    int32_t rowId = 0;             // the row whose file it previews
    std::string status, progress;  // that row's texts before
  };
  PreviewRun preview_;
  std::unique_ptr<MyVideo> finishedPreview_;
  // A row's own status while a preview's text shows on it, by the row's job
  // id, so the counts and the title read the row, not the preview.
  std::map<int32_t, std::string> previewShown_;
  std::unique_ptr<DownloadQueue> previewQueue_;
  // The job record of every row, by job id. A removed row's record is freed
  // at once unless a worker's slot still points at it (a slot keeps its last
  // job's record until it takes the next job); then it is parked until the
  // slot moves on. Waiting jobs' rows are only removed after removeSite, so
  // the queue never holds a freed record.
  struct Record {
    std::unique_ptr<MyVideo> job;
    std::string fileKey;  // in jobsByFile_; empty for a file refused at once
    // What the file weighs in the title's percentage: its size when added,
    // its duration once its worker has read it (0 until then).
    int64_t bytes = 0;
    double seconds = 0;
  };
  std::unordered_map<int32_t, Record> records_;
  std::vector<std::unique_ptr<MyVideo>> parked_;
  // Job ids by source file (weakly_canonical), so adding a file checks for
  // the same file waiting or converting without looking through every row.
  std::unordered_map<std::string, std::vector<int32_t>> jobsByFile_;
  bool placeholderHand_ = false;
  bool startFailed_ = false;
  // What a failed or stopped job left to read, by job id: the worker's own
  // words and the converter's last lines.
  struct JobDetails {
    std::string reason;
    std::vector<std::string> converterLines;
  };
  std::map<int32_t, JobDetails> details_;

  // The status line, the title's percentage and each running row's speed
  // and time left, from the rows and the timings below. progressOf, a job
  // id: only that running job's progress moved, so the last count of the
  // rows' states still holds, only the running rows are looked at and only
  // that job's tooltip is written again (each running job reports often).
  void UpdateOverview(int32_t progressOf = 0);
  // The rows' states as last counted: the overview's one pass over every
  // row, which a progress report skips.
  struct RowCensus {
    QueueCounts counts;
    WorkTally work;                // the converted and the waiting files
    int counted = 0;               // files that are or will be converted
    std::vector<int32_t> running;  // running jobs, in row order
  };
  void TakeCensus();
  RowCensus census_;
  int overviewBatch_ = 0;
  bool overviewPending_ = false;
  // Files of the running batch that were already waiting or converting: one
  // box at the end of the batch names them, rather than a box per file for
  // the user to close one by one.
  std::vector<std::string> batchDuplicates_;
  void WarnAboutDuplicates(const std::vector<std::string>& names);
  // When each running job started (secondsNow) and how far it got, in
  // seconds of its source; by job id.
  struct RunTiming {
    double started = 0;
    int64_t done = 0;
    int64_t total = 0;
  };
  std::map<int32_t, RunTiming> timing_;
  // A progress report of a running job: its worker's seconds done of total.
  void TakeProgress(int32_t id, int64_t done, int64_t total, double probedSeconds);
  // Seconds of source converted in this run, every job together, and the
  // queue's time left measured by it.
  double convertedSeconds_ = 0;
  TimeLeftEstimate timeLeft_;
  // The running job last scrolled into view.
  int32_t shownRunningJob_ = 0;

  // The desktop session's part: from the first file queued to the last one
  // finished, the session is asked not to suspend; at the end, a window in
  // the background sends a notification of what this run did.
  void UpdateSession(bool busy);
  bool busy_ = false;
  // The progress on the launcher entry, sent only as what it shows changes.
  LauncherProgress launcher_{loop_, [this] { return secondsNow(); }};
  // Jobs already finished when the queue started running, left out of its
  // notification.
  std::set<int32_t> finishedBefore_;
  // Tells late callbacks (a notification's button, a failed xdg-open)
  // whether this window still exists.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);

  // The saved queue: from the offer at start until the close, written when
  // the unfinished files change, at once for the first change and then at
  // most once a second (queueTimer_), so a long drop or a fast run of short
  // files costs one small append and one sync a second; FormClose writes
  // what is pending at once.
  void OpenSavedQueue(SavedQueueContents* saved);
  void OfferSavedQueue(const std::vector<std::string>& saved);
  void SaveQueue();
  // False when a write failed (it is tried again at the next tick).
  bool WriteQueueNow(bool evenIfSame = false);
  // An earlier version's saved queue adopted at this start; removed once
  // written into this window's own file.
  std::string legacyQueue_;
  std::unique_ptr<SavedQueueFile> savedQueue_;
  std::unique_ptr<platform::Timer> queueTimer_;
  bool savingQueue_ = false;
  bool queueDirty_ = false;
  bool queueWriteFailed_ = false;  // logged once until a write works again
  std::vector<std::string> savedFiles_;
  // FormClose ran: a question still open (the offer) changes nothing more.
  bool closing_ = false;
  bool closingForSignal_ = false;
};

// Holds one of the window's locks until the end of the scope, however the
// scope is left (an early return, an exception), so no path forgets the
// release: GridLockScope grid(*this, __FILE_NAME__, __LINE__);
class SCOPED_CAPABILITY GridLockScope {
 public:
  GridLockScope(TFormMain& form, const char* file, int line) ACQUIRE(form.gridViewLock_)
      : form_(form), file_(file), line_(line) {
    form_.LockGrid(file_, line_);
  }
  ~GridLockScope() RELEASE() { form_.UnlockGrid(file_, line_); }
  GridLockScope(const GridLockScope&) = delete;
  GridLockScope& operator=(const GridLockScope&) = delete;

 private:
  TFormMain& form_;
  const char* file_;
  int line_;
};

class SCOPED_CAPABILITY SuggestLockScope {
 public:
  SuggestLockScope(TFormMain& form, const char* file, int line) ACQUIRE(form.suggestMutex_)
      : form_(form), file_(file), line_(line) {
    form_.LockSuggest(file_, line_);
  }
  ~SuggestLockScope() RELEASE() { form_.UnlockSuggest(file_, line_); }
  SuggestLockScope(const SuggestLockScope&) = delete;
  SuggestLockScope& operator=(const SuggestLockScope&) = delete;

 private:
  TFormMain& form_;
  const char* file_;
  int line_;
};

#define LOCK_GRID() LockGrid(__FILE_NAME__, __LINE__)
#define UNLOCK_GRID() UnlockGrid(__FILE_NAME__, __LINE__)
