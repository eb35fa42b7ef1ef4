// The main window's life: construction, the deferred initialisation, the
// message dispatch, show and close.
#include "ui/TFormMain.h"

#include "core/Configuration.h"
#include "core/DebugLog.h"
#include "core/Messages.h"
#include "core/SysUtils.h"
#include "core/Translate.h"
#include "engine/DownloadQueue.h"
#include "engine/MyVideo.h"
#include "platform/ErrorText.h"
#include "ui/SavedQueue.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

// handoff_ gets a callback into AddFileToQueue, so the paths a second start hands over become rows
// through the same call as the command-line arguments.
TFormMain::TFormMain(platform::EventLoop& loop, MainWindowView& view, Options options)
    : loop_(loop),
      view_(view),
      options_(std::move(options)),
      handoff_(loop, [this](const std::string& path) { AddFileToQueue(path); }) {
  DebugLog(LOG_GENERAL, "TFormMain::TFormMain: BEGIN");
  secondsNow = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
  // Loaded first, because the size limit chosen below is read from these preferences.
  Config().LoadFromRegistry();
  // Each change of the device choices asks again whether the matching format, or none, can take a
  // size limit, greying the list out or back in.
  choices.onOptionsChanged = [this] { sizeLimit.formatChanged(choices.matchingFormat()); };
  sizeLimit.list.onChange = [this](ChoiceList*) { SizeLimitPicked(); };
  // A saved text that names no size makes choose() return false, leaving the list on "No limit" as
  // its constructor selected.
  sizeLimit.choose(Config().prefs.OutputSizeLimit);
  view_.setPlaceholderVisible(true);
  DebugLog(LOG_GENERAL, "TFormMain::TFormMain: Post init message");
  // Dispatch hands UM_INIT to InitHandler once the loop runs, which loads the profiles, makes the
  // locks and the queue, and queues the arguments.
  loop_.post(UM_INIT, 0, 0);
  DebugLog(LOG_GENERAL, "TFormMain::TFormMain: END");
}

TFormMain::~TFormMain() {
  if (options_.session) options_.session->release();
  // The workers may still point at job records: stop them before the
  // records go.
  previewQueue_.reset();
  // Left to member destruction, records_ and parked_ would be destroyed before both queues,
  // because they are declared after them.
  queue_.reset();
}

void TFormMain::DefaultHandler(platform::Message&) {
  // Nothing to do for Norvale's own messages; the hit test keeps the result
  // its poster computed.
}

void TFormMain::Dispatch(platform::Message& m) {
  // The previews' worker reports like the batch's, about no row of its own.
  if (m.wParam == kPreviewWorker && previewQueue_ &&
      (m.msg == UM_UPDATE_STATUS || m.msg == UM_UPDATE_PROGRESS || m.msg == UM_UPDATE_SIZE || m.msg == UM_QUEUE_DONE)) {
    PreviewMessage(m);
    if (afterMessage) afterMessage();
    return;
  }
  switch (m.msg) {
    case UM_INIT:
      InitHandler(m);
      break;
    case UM_DOWNLOAD_COMPLETE:
      DownloadCompleteHandler(m);
      break;
    case UM_UPDATE_ICON:
      DownloadQueueUpdateIconHandler(m);
      break;
    case UM_UPDATE_STATUS:
      DownloadQueueUpdateStatusHandler(m);
      break;
    case UM_QUEUE_DONE:
      DownloadQueueDoneHandler(m);
      break;
    case UM_THREAD_POPUP:
      DownloadThreadPopupHandler(m);
      break;
    case UM_STOP:
      MessageHandler_Stop(m);
      break;
    case UM_SET_STOP_STATE:
      MessageHandler_SetStopState(m);
      break;
    case UM_SHOW_ACTIVE_COUNT:
      MessageHandler_ShowActiveDownloadCount(m);
      break;
    case UM_SET_PAUSE_STATE:
      MessageHandler_SetPauseState(m);
      break;
    case UM_UPDATE_PROGRESS:
      MessageHandler_UpdateProgress(m);
      break;
    case UM_NEW_INSTANCE_STARTED:
      NewInstanceStartedHandler(m);
      break;
    case UM_UPDATE_SIZE:
      MessageHandler_UpdateSize(m);
      break;
    case UM_CHECK_SUGGEST_PLAYER:
      MessageHandler_CheckSuggestPlayer(m);
      break;
    case UM_NEW_VERSION_AVAILABLE:
      MessageHandler_NewVersionAvailable(m);
      break;
    case WM_NCHITTEST:
      MessageHandler_WMNCHitTest(m);
      break;
    default:
      DefaultHandler(m);
      break;
  }
  if (afterMessage) afterMessage();
}

void TFormMain::InitHandler(platform::Message& m) {
  DefaultHandler(m);
  DebugLog(LOG_GENERAL, "TFormMain::InitHandler: BEGIN");
  choices.LoadProfiles();

  // Standard locks cannot fail to be created; only memory can run out.
  try {
    DebugLog(LOG_GENERAL, "TFormMain::InitHandler: Create suggestMutex");
    suggestMutex_ = std::make_unique<platform::RecursiveLock>();
    DebugLog(LOG_GENERAL, "TFormMain::InitHandler: Create gridViewLock");
    gridViewLock_ = std::make_unique<platform::RecursiveLock>();
    DebugLog(LOG_GENERAL, "TFormMain::InitHandler: Locks OK");
  } catch (...) {
    DebugLog(LOG_GENERAL, "TFormMain::InitHandler: EXCEPTION creating mutex");
  }
  // A throw from either make_unique leaves that lock null, so this test catches it after the try.
  // Without both locks, the start is abandoned.
  if (!suggestMutex_ || !gridViewLock_) {
    // Kept word for word on purpose, like the trace lines, so earlier reports
    // of it still match; a translation replaces it through FORMMAIN_LOCKS.
    ShowWarning("%s", Configuration::GetText("FORMMAIN_LOCKS",
                                             "Could not initialize TCriticalSection object - OUT OF MEMORY. Please "
                                             "free some resources by stopping other applications and then try again")
                          .c_str());
    // queue_ does not exist yet, so shutDown only marks the failed start and quits the loop.
    shutDown();
    return;
  }

  DebugLog(LOG_GENERAL, "TFormMain::InitHandler: Allocate download queue");
  try {
    DebugLog(LOG_GENERAL, "TFormMain::InitHandler: Create download queue");
    // Whether the optional is set decides, not the pointer: a set but null probe, as tests give,
    // is still passed on.
    queue_ = options_.probe ? std::make_unique<DownloadQueue>(loop_, *options_.probe)
                            : std::make_unique<DownloadQueue>(loop_);
    // A non-owning alias of queue_; it stays nullptr when the queue could not be made.
    downloadQueue = queue_.get();
    DebugLog(LOG_GENERAL, "TFormMain::InitHandler: Download queue created OK");
  } catch (...) {
    ShowWarning("%s", Configuration::GetText("FORMMAIN_QUEUE",
                                             "Could not initialize DownloadQueue object - OUT OF MEMORY. Please free "
                                             "some resources by stopping other applications and then try again")
                          .c_str());
    shutDown();
    return;
  }

  // Read before the arguments are queued: their rows would rewrite it.
  SavedQueueContents saved;
  if (options_.keepQueue) OpenSavedQueue(&saved);
  RemoveOldPreviews();
  DebugLog(LOG_GENERAL, "TFormMain::InitHandler: Check parameters");
  // Held in an optional so that reset() can end it after the arguments. Its destructor then
  // updates the overview and the saved queue once for all of them, before the offer runs outside
  // any batch.
  std::optional<OverviewBatch> batch(std::in_place, *this);
  for (const std::string& arg : options_.args) {
    DebugLog(LOG_GENERAL, "TFormMain::InitHandler: Adding [%s]", arg.c_str());
    AddFileToQueue(arg);
  }
  batch.reset();
  // savedQueue_ exists only when OpenSavedQueue made it; the offer uses the contents read before
  // the arguments were queued.
  if (savedQueue_) OfferSavedQueue(saved.files);
  DebugLog(LOG_GENERAL, "TFormMain::InitHandler END");
}

void TFormMain::FormShow() {
  DebugLog(LOG_GENERAL, "TFormMain::FormShow: BEGIN");
  Preferences& p = Config().prefs;
  view_.setSaveToText(p.SaveTo);
  // A stored -1 falls back to the first manufacturer. An index past the list leaves both the combo
  // and the preference alone: 3 with two entries keeps 3.
  int convertTo = p.ConvertTo == -1 ? 0 : p.ConvertTo;
  if (convertTo >= 0 && convertTo < choices.ComboManufacturer.count()) {
    choices.ComboManufacturer.select(convertTo);
    p.ConvertTo = choices.ComboManufacturer.itemIndex();
  }
  DebugLog(LOG_GENERAL, "TFormMain::FormShow: END");
}

void TFormMain::SizeLimitPicked() {
  // Any offer but kCustom goes through choose(), which also records it as the limit restore()
  // returns to.
  if (sizeLimit.list.currentText() != SizeLimitChoice::kCustom) {
    sizeLimit.choose(sizeLimit.list.currentText());
    return;
  }
  std::optional<std::string> typed =
      view_.askText(Tr("MainForm", "Size limit"), Tr("MainForm", "The largest file to make, e.g. 25 MB or 1.5 GB:"));
  // A cancelled box gives no text, and a text naming no size makes choose() false; both cases end
  // at restore().
  if (typed && sizeLimit.choose(*typed)) return;
  sizeLimit.restore();
  // Only a typed text that failed is warned about; a cancel restores quietly.
  if (typed)
    ShowWarning(
        "%s", Arg(Tr("MainForm", "\"%1\" is not a size. Write a number with MB or GB, e.g. 25 MB."), {*typed}).c_str());
}

bool TFormMain::FormCloseQuery() {
  QueueListView& list = view_.queueList();
  int converting = 0;
  int waiting = 0;
  for (int row = 0; row < list.rowCount(); ++row) {
    MyVideo* job = rowData(row);
    // Rows without a job and finished jobs count toward neither total. An unfinished job is
    // waiting if queued and converting otherwise.
    if (!job || job->done) continue;
    // The condition picks which counter grows: two rows converting and three queued give
    // converting 2 and waiting 3.
    ++(job->queued ? waiting : converting);
  }
  if (converting + waiting == 0) return true;
  return view_.ask(QuitQuestionText(converting, waiting), Tr("MainForm", "Stop and quit"),
                   Tr("MainForm", "Keep converting"));
}

void TFormMain::FormClose() {
  Preferences& p = Config().prefs;
  p.OutputManufacturer = choices.ComboManufacturer.currentText();
  p.OutputDevice = choices.ComboDevices.currentText();
  p.OutputFormat = choices.ComboFormat.currentText();
  p.OutputAudioCodec = choices.ComboAudioCodec.currentText();
  p.OutputKbps = choices.ComboKbps.currentText();
  p.OutputVideoCodec = choices.ComboVideoCodec.currentText();
  p.OutputResolution = choices.ComboResolution.currentText();
  p.OutputAspectRatio = choices.ComboAspectRatio.currentText();
  // Empty for no limit, which choose() at the next start reads back as "No limit".
  p.OutputSizeLimit = sizeLimit.remembered();
  closing_ = true;
  // A run that never writes preferences counts as saved, so it never shows the not-saved warning.
  bool settingsSaved = !options_.savePreferences || Config().SaveToRegistry();
  // The files this quit stops stay in the saved queue for the next start:
  // written now, whatever the once-a-second pace held back.
  if (savingQueue_) WriteQueueNow();
  // Saving ends after this last write, and the pacing timer is stopped, so no later tick writes
  // the queue again.
  savingQueue_ = false;
  if (queueTimer_) queueTimer_->setEnabled(false);
  // The stops of this quit are no finished queue to tell anyone about.
  if (options_.session) options_.session->release();
  launcher_.clear(options_.session.get());
  options_.session.reset();
  // Only the converters this window started, never other programs' ones;
  // each stopped job removes its partial output.
  if (queue_) queue_->endConversions(2000);
  if (previewQueue_) previewQueue_->endConversions(2000);
  // The user closing the window hears that the device chosen and the
  // window's place will be forgotten; a signal's close must end without
  // waiting for a click (a logout would hang on it).
  if (!settingsSaved && !closingForSignal_) ShowWarning("%s", Config().NotSavedText().c_str());
}

void TFormMain::shutDown() {
  // Set first, so startFailed() reports the failed start whatever happens below.
  startFailed_ = true;
  DebugLog(LOG_GENERAL, "TFormMain::shutDown: Shutting down");
  if (queue_) {
    DebugLog(LOG_GENERAL, "TFormMain::shutDown: Signalling stop to download queue");
    // A failure to stop is only logged; the shutdown goes on to the wait and the loop's end.
    try {
      queue_->stopDownloads(true);
    } catch (const std::exception& e) {
      DebugLog(LOG_GENERAL, "TFormMain::shutDown: EXCEPTION stopping the queue: %s", e.what());
    } catch (...) {
      DebugLog(LOG_GENERAL, "TFormMain::shutDown: EXCEPTION stopping the queue");
    }
  }
  DebugLog(LOG_GENERAL, "TFormMain::shutDown: Wait for queue threads to shut down");
  // At most 15 checks 100 ms apart, about 1.5 seconds, leaving early once no worker is busy. The
  // window's thread blocks meanwhile, and with no queue there is no wait at all.
  for (int check = 0; check < 15 && queue_; ++check) {
    if (!queue_->anyWorkerBusy()) break;
    DebugLog(LOG_GENERAL, "TFormMain::shutDown: Still running threads ...");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  DebugLog(LOG_GENERAL, "TFormMain::shutDown: ===== TERMINATE APPLICATION =====");
  try {
    loop_.quit();
  } catch (...) {
    DebugLog(LOG_GENERAL, "TFormMain::shutDown: EXCEPTION ending the event loop");
  }
}

void TFormMain::MessageHandler_WMNCHitTest(platform::Message& m) {
  DefaultHandler(m);
  DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_WMNCHitTest: BEGIN");
  // A client-area hit is reported as the caption, so the window can be dragged by its body; every
  // other result passes unchanged.
  if (m.msg == WM_NCHITTEST && m.result == HTCLIENT) m.result = HTCAPTION;
  DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_WMNCHitTest: END");
}

void TFormMain::MessageHandler_CheckSuggestPlayer(platform::Message& m) {
  DefaultHandler(m);
  // wParam is passed on as the extension id.
  if (checkSuggestPlayer) checkSuggestPlayer(m.wParam);
}

void TFormMain::OneInstance1InstanceStarted(const std::vector<std::string>& params) {
  handoff_.OneInstance1InstanceStarted(params);
}

void TFormMain::NewInstanceStartedHandler(platform::Message& m) {
  DefaultHandler(m);
  // The batch spans the handoff, so all the files a second start hands over update the overview
  // and the saved queue once, when this handler returns.
  OverviewBatch batch(*this);
  handoff_.NewInstanceStartedHandler();
}
