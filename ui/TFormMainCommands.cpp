// What the user does to the main window besides choosing the device: adding,
// deleting and clearing rows, the output folder, the advanced panel, help.
#include "BuildInfo.h"
#include "core/Configuration.h"
#include "core/DebugLog.h"
#include "core/SysUtils.h"
#include "engine/DownloadQueue.h"
#include "engine/MyVideo.h"
#include "platform/Shell.h"
#include "platform/SpecialFolders.h"
#include "ui/TFormMain.h"
#include "ui/dialogs/Links.h"

#include <unistd.h>

#include <filesystem>

namespace {

// Looked for beside the program, in the installed data folder and in the
// source tree's docs/.
constexpr const char* kHelpPageName = "help.html";

const char* YesNo(bool value) { return value ? "yes" : "no"; }

// The help page shipped with Norvale: beside the program (as built), in the
// installed data folder, or in the source tree's docs/ (a build not yet
// installed).
std::string FindHelpPage() {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> candidates;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) candidates.push_back(exe.parent_path() / kHelpPageName);
  candidates.push_back(fs::path(NORVALE_DATA_DIR) / kHelpPageName);
  candidates.push_back(fs::path(NORVALE_SOURCE_DIR) / "docs" / kHelpPageName);
  for (const auto& c : candidates)
    if (fs::is_regular_file(c, ec)) return c.string();
  return {};
}

}  // namespace

bool TFormMain::AddFilesFromDialog() {
  const std::string filter = std::string("Video Files|") +
                             "*.AVI;*.AVM;*.ASF;*.WMV;*.AVS;*.FLV;*.MKV;*.MOV;*.3GP;*.MP4;*.MPG;*.MPEG;*.MTS;*.OGM;*."
                             "VOB;*.RM;*.RMVB;*.TS;*.TP;*."
                             "NSV;" +
                             "|All Files|*.*";
  auto files = view_.chooseFiles("Select files to convert", filter);
  if (!files) return false;
  for (const std::string& file : *files) AddFileToQueue(file);
  if (view_.placeholderVisible()) view_.setPlaceholderVisible(false);
  return true;
}

void TFormMain::ButtonAddFileClick() { AddFilesFromDialog(); }

bool TFormMain::InPlaceholderButton(int x, int y) { return x >= 294 && x <= 445 && y >= 100 && y <= 139; }

void TFormMain::ImageListviewMouseMove(int x, int y) { placeholderHand_ = InPlaceholderButton(x, y); }

void TFormMain::ImageListviewClick() {
  if (placeholderHand_) AddFilesFromDialog();
}

void TFormMain::ListviewQueueSelectItem() { view_.setDeleteEnabled(view_.queueList().selectedRow() >= 0); }

void TFormMain::ButtonDeleteURLClick() {
  QueueListView& list = view_.queueList();
  int selected = list.selectedRow();
  MyVideo* selectedJob = selected >= 0 ? list.rowData(selected) : nullptr;
  if (selectedJob && !selectedJob->done && !selectedJob->queued) {
    // A running conversion is stopped, not removed: its row stays to say so,
    // and the file can be added again.
    std::string question = "\"" + list.caption(selected) + "\" is still converting. Stop it?";
    // The job may have ended while the question was open.
    if (view_.ask(question, "Stop", "Keep converting") && !selectedJob->done) StopJob(selectedJob);
    ListviewQueueSelectItem();
    return;
  }
  LOCK_GRID();
  DebugLog(LOG_GENERAL, "TFormMain::ButtonDeleteURLClick: Clear site from list");
  if (list.rowCount() == 0 || list.selectedRow() < 0) {
    DebugLog(LOG_GENERAL, "TFormMain::ButtonDeleteURLClick: END, no items. Unlock grid");
    UNLOCK_GRID();
    return;
  }
  DebugLog(LOG_GENERAL, "TFormMain::ButtonDeleteURLClick: Lock download queue");
  if (queue_) queue_->LockQueue(__FILE_NAME__, __LINE__);
  bool removed = false;
  try {
    int row = list.selectedRow();
    MyVideo* job = list.rowData(row);
    if (job) {
      DebugLog(LOG_GENERAL, "TFormMain::Clearfinished1Click: Select video id %d. done? %s queued? %s, url: %s", job->id,
               YesNo(job->done), YesNo(job->queued), job->url.c_str());
      if (job->done || job->queued) {
        if (queue_) queue_->removeSite(job);
        list.deleteRow(row);
        removed = true;
      }
    }
  } catch (...) {
    DebugLog(LOG_GENERAL, "TFormMain::Clearfinished1Click: EXCEPTION clearing list");
    removed = false;
  }
  DebugLog(LOG_GENERAL, "TFormMain::Clearfinished1Click: Unlock download queue");
  if (queue_) queue_->UnlockQueue(__FILE_NAME__, __LINE__);
  DebugLog(LOG_GENERAL, "TFormMain::Clearfinished1Click: Unlock grid");
  UNLOCK_GRID();
  ListviewQueueSelectItem();
  if (!removed)
    ShowWarning(
        "%s", Configuration::GetText("FORMMAIN_DELETE", "Only waiting or finished files can be removed from the list.")
                  .c_str());
}

void TFormMain::StopClick() {
  QueueListView& list = view_.queueList();
  int row = list.selectedRow();
  if (row >= 0) StopJob(list.rowData(row));
  ListviewQueueSelectItem();
}

void TFormMain::StopAllJobs() {
  QueueListView& list = view_.queueList();
  std::vector<MyVideo*> jobs;
  for (int row = 0; row < list.rowCount(); ++row) jobs.push_back(list.rowData(row));
  for (MyVideo* job : jobs) StopJob(job);
}

int TFormMain::UnfinishedCount() const {
  QueueListView& list = view_.queueList();
  int count = 0;
  for (int row = 0; row < list.rowCount(); ++row) {
    MyVideo* job = list.rowData(row);
    if (job && !job->done) ++count;
  }
  return count;
}

bool TFormMain::HasDetailsSelected() const {
  QueueListView& list = view_.queueList();
  int row = list.selectedRow();
  MyVideo* job = row >= 0 ? list.rowData(row) : nullptr;
  return job && job->done && list.subText(row, 2) != "Done";
}

void TFormMain::DetailsClick() {
  if (!HasDetailsSelected()) return;
  QueueListView& list = view_.queueList();
  int row = list.selectedRow();
  MyVideo* job = list.rowData(row);
  std::string status = list.subText(row, 2);
  std::string text;
  auto kept = details_.find(job->id);
  if (kept == details_.end() || kept->second.converterLines.empty()) {
    text = "The converter did not run for this file.";
    if (kept != details_.end() && kept->second.reason != status) text += "\n\n" + kept->second.reason;
  } else {
    text = "The converter's last lines of output:\n\n";
    for (const std::string& line : kept->second.converterLines) text += line + "\n";
  }
  view_.showDetails(list.caption(row) + ": " + status, text);
}

void TFormMain::ListviewQueueDblClick() {
  if (HasDetailsSelected()) DetailsClick();
}

bool TFormMain::CanStopSelected() const {
  QueueListView& list = view_.queueList();
  int row = list.selectedRow();
  MyVideo* job = row >= 0 ? list.rowData(row) : nullptr;
  return job && !job->done;
}

void TFormMain::Clearfinished1Click() {
  QueueListView& list = view_.queueList();
  LOCK_GRID();
  try {
    for (int row = 0; row < list.rowCount();) {
      MyVideo* job = list.rowData(row);
      if (job && job->done)
        list.deleteRow(row);
      else
        ++row;
    }
  } catch (...) {
    DebugLog(LOG_GENERAL, "TFormMain::Clearfinished1Click: EXCEPTION clearing list");
  }
  DebugLog(LOG_GENERAL, "TFormMain::Clearfinished1Click: Unlock grid");
  UNLOCK_GRID();
  ListviewQueueSelectItem();
}

void TFormMain::Clearqueued1Click() {
  QueueListView& list = view_.queueList();
  LOCK_GRID();
  DebugLog(LOG_GENERAL, "TFormMain::Clearfinished1Click: Clear finished sites from list");
  if (list.rowCount() == 0) {
    DebugLog(LOG_GENERAL, "TFormMain::Clearfinished1Click: END, no items. Unlock grid");
    UNLOCK_GRID();
    return;
  }
  DebugLog(LOG_GENERAL, "TFormMain::Clearfinished1Click: Lock download queue");
  if (queue_) queue_->LockQueue(__FILE_NAME__, __LINE__);
  try {
    for (int row = 0; row < list.rowCount();) {
      MyVideo* job = list.rowData(row);
      if (job && (job->done || job->queued) && queue_ && queue_->removeSite(job))
        list.deleteRow(row);
      else
        ++row;
    }
  } catch (...) {
    DebugLog(LOG_GENERAL, "TFormMain::Clearfinished1Click: EXCEPTION clearing list");
  }
  DebugLog(LOG_GENERAL, "TFormMain::Clearfinished1Click: Unlock download queue");
  if (queue_) queue_->UnlockQueue(__FILE_NAME__, __LINE__);
  DebugLog(LOG_GENERAL, "TFormMain::Clearfinished1Click: Unlock grid");
  UNLOCK_GRID();
  ListviewQueueSelectItem();
}

void TFormMain::ButtonOpenSaveToClick() {
  // The folder a job would write into, not one relative to our working
  // directory (or "/" for an empty box).
  std::string folder = UsableOutputFolder(view_.saveToText());
  platform::MakeFolders(folder);
  platform::GetShell().open(folder);
}

void TFormMain::EditSaveToChange() {
  PREFS_LOCK();
  std::string text = view_.saveToText();
  Preferences& p = Config().prefs;
  // Stored as a job will use it (absolute, ending in "/"); compared in that
  // form too, so an unchanged folder is not saved again.
  std::string folder = text.empty() ? text : UsableOutputFolder(text);
  if (!folder.empty() && folder != p.SaveTo) {
    p.SaveTo = folder;
    if (options_.savePreferences && !Config().SaveToRegistry())
      DebugLog(LOG_GENERAL, "TFormMain::EditSaveToChange: could not save the preferences");
  }
  PREFS_UNLOCK();
}

void TFormMain::LabelAdvancedClick() {
  bool show = !view_.advancedVisible();
  view_.setAdvancedVisible(show);
  view_.setClientHeight(show ? savedClientHeight : view_.advancedLabelBottom() + 10);
}

void TFormMain::LabelAdvancedMouseEnter() { view_.setAdvancedLabelUnderlined(true); }

void TFormMain::LabelAdvancedMouseLeave() { view_.setAdvancedLabelUnderlined(false); }

void TFormMain::sBitBtn1Click() {
  if (FormCloseQuery()) view_.closeWindow();
}

void TFormMain::ButtonHelpClick() {
  std::string page = FindHelpPage();
  if (!page.empty()) platform::GetShell().open(page);
}

void TFormMain::Image1Click() { platform::GetShell().open(links::kSocialPage); }

void TFormMain::ButtonSettingsClick() {
  view_.showSettingsDialog();
  view_.setSaveToText(Config().prefs.SaveTo);
  EditSaveToChange();
}

void TFormMain::ButtonAboutClick() { view_.showAboutDialog(); }

void TFormMain::MessageHandler_NewVersionAvailable(platform::Message& m) {
  DefaultHandler(m);
  DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_NewVersionAvailable: BEGIN");
  try {
    view_.showAlert(Config().newVersionCaption, Config().newVersionText, 0);
  } catch (...) {
  }
  DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_NewVersionAvailable: END");
}

void TFormMain::AlertWindowLinkClick(const std::string& target) {
  try {
    view_.setAlertCloseDelay(2000);
    platform::GetShell().open(target);
  } catch (...) {
  }
}
