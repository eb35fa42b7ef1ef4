// The saved queue: the files left to convert, kept on disk as the queue
// changes and offered again at the next start.
#include "core/DebugLog.h"
#include "core/SysUtils.h"
#include "core/Translate.h"
#include "engine/MyVideo.h"
#include "platform/DurableFile.h"
#include "ui/SavedQueue.h"
#include "ui/TFormMain.h"

#include <utility>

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

void TFormMain::OfferSavedQueue(const std::vector<std::string>& saved) {
  if (!saved.empty()) {
    std::string question = saved.size() == 1
                               ? Tr("MainForm", "Continue converting 1 file?")
                               : Arg(Tr("MainForm", "Continue converting %1 files?"), {std::to_string(saved.size())});
    // The user decides on these files: the first few by name.
    constexpr size_t kNamed = 5;
    question += "\n";
    for (size_t i = 0; i < saved.size() && i < kNamed; ++i) question += "\n" + FileNameOfPath(saved[i]);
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
    MyVideo* job = rowData(row);
    if (job && !job->done) files.push_back(job->url);
  }
  if (files == savedFiles_ && !evenIfSame) return true;
  if (platform::Status written = savedQueue_->write(files); !written.ok()) {
    if (!queueWriteFailed_) DebugLog(LOG_GENERAL, "TFormMain::WriteQueueNow: %s", written.message().c_str());
    queueWriteFailed_ = true;
    queueDirty_ = true;  // tried again at the next tick
    return false;
  }
  queueWriteFailed_ = false;
  savedFiles_ = std::move(files);
  return true;
}
