// What the user does to the main window besides choosing the device: adding,
// deleting and clearing rows, the output folder, the advanced panel, help.
#include "BuildInfo.h"
#include "core/Configuration.h"
#include "core/DebugLog.h"
#include "core/SysUtils.h"
#include "core/Translate.h"
#include "engine/DownloadQueue.h"
#include "engine/JobStatus.h"
#include "engine/MyVideo.h"
#include "platform/Shell.h"
#include "platform/SpecialFolders.h"
#include "profiles/TextCompare.h"
#include "ui/StatusText.h"
#include "ui/TFormMain.h"
#include "ui/dialogs/Links.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

// Looked for beside the program, in the installed data folder and in the
// source tree's docs/.
constexpr const char* kHelpPageName = NORVALE_TR_NOOP("Help", "help.html");

const char* YesNo(bool value) { return value ? "yes" : "no"; }

// What the file dialog offers as video files; a dropped folder adds these.
constexpr const char* kVideoExtensions[] = {"AVI", "AVM",  "ASF", "WMV", "AVS", "FLV", "MKV",  "MOV", "3GP", "MP4",
                                            "MPG", "MPEG", "MTS", "OGM", "VOB", "RM",  "RMVB", "TS",  "TP",  "NSV"};

bool HasVideoExtension(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  if (ext.size() < 2) return false;
  ext.erase(0, 1);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* known : kVideoExtensions)
    if (ext == known) return true;
  return false;
}

// Name order as a file manager shows a tree: folder by folder, each name
// compared as the user reads it.
bool InNameOrder(const std::filesystem::path& a, const std::filesystem::path& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](const std::filesystem::path& x, const std::filesystem::path& y) {
                                        return CompareTextIgnoringCase(x.string(), y.string()) < 0;
                                      });
}

// The help page shipped with Norvale: beside the program (as built), in the
// installed data folder, or in the source tree's docs/ (a build not yet
// installed). The page in the user's language where there is one: its name
// is the translation of "help.html" ("help_de.html").
std::string FindHelpPage() {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> folders;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) folders.push_back(exe.parent_path());
  folders.push_back(fs::path(NORVALE_DATA_DIR));
  folders.push_back(fs::path(NORVALE_SOURCE_DIR) / "docs");
  std::string translated = Tr("Help", kHelpPageName);
  // Only a plain file name: a translation never leads elsewhere.
  if (translated.find('/') != std::string::npos) translated = kHelpPageName;
  for (const std::string& name : {translated, std::string(kHelpPageName)})
    for (const fs::path& folder : folders)
      if (fs::is_regular_file(folder / name, ec)) return (folder / name).string();
  return {};
}

}  // namespace

bool TFormMain::AddFilesFromDialog() {
  std::string filter = Tr("MainForm", "Video Files") + "|";
  for (const char* ext : kVideoExtensions) filter += std::string("*.") + ext + ";";
  filter += "|" + Tr("MainForm", "All Files") + "|*.*";
  auto files = view_.chooseFiles(Tr("MainForm", "Select files to convert"), filter);
  if (!files) return false;
  OverviewBatch batch(*this);
  for (const std::string& file : *files) AddFileToQueue(file);
  if (view_.placeholderVisible()) view_.setPlaceholderVisible(false);
  return true;
}

void TFormMain::ButtonAddFileClick() { AddFilesFromDialog(); }

std::vector<std::string> TFormMain::VideoFilesIn(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<fs::path> found;
  std::error_code ec;
  // Links to folders are not followed, so a link to a parent cannot loop.
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path& path = it->path();
    // Hidden names are left out, among them Norvale's own partial outputs.
    if (path.filename().string().rfind('.', 0) == 0) {
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file(ec) && HasVideoExtension(path)) found.push_back(path);
  }
  if (ec) DebugLog(LOG_GENERAL, "TFormMain::VideoFilesIn: [%s] %s", folder.c_str(), ec.message().c_str());
  std::sort(found.begin(), found.end(), InNameOrder);
  std::vector<std::string> files;
  for (const fs::path& path : found) files.push_back(path.string());
  return files;
}

void TFormMain::FilesDropped(const std::vector<std::string>& paths) {
  OverviewBatch batch(*this);
  for (const std::string& path : paths) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
      for (const std::string& file : VideoFilesIn(path)) AddFileToQueue(file);
    } else {
      // A file the user picked out is queued whatever its name says.
      AddFileToQueue(path);
    }
  }
}

bool TFormMain::InPlaceholderButton(int x, int y) { return x >= 294 && x <= 445 && y >= 100 && y <= 139; }

void TFormMain::ImageListviewMouseMove(int x, int y) { placeholderHand_ = InPlaceholderButton(x, y); }

void TFormMain::ImageListviewClick() {
  if (placeholderHand_) AddFilesFromDialog();
}

void TFormMain::ListviewQueueSelectItem() { view_.setDeleteEnabled(view_.queueList().selectedRow() >= 0); }

void TFormMain::ButtonDeleteURLClick() {
  QueueListView& list = view_.queueList();
  int selected = list.selectedRow();
  MyVideo* selectedJob = selected >= 0 ? rowData(selected) : nullptr;
  if (selectedJob && !selectedJob->done && !selectedJob->queued) {
    // A running conversion is stopped, not removed: its row stays to say so,
    // and the file can be added again.
    std::string question = Arg(Tr("MainForm", "\"%1\" is still converting. Stop it?"), {list.caption(selected)});
    // The job may have ended while the question was open.
    if (view_.ask(question, Tr("MainForm", "Stop"), Tr("MainForm", "Keep converting")) && !selectedJob->done)
      StopJob(selectedJob);
    ListviewQueueSelectItem();
    return;
  }
  bool removed = false;
  int removedRow = -1;
  {
    GridLockScope grid(*this, __FILE_NAME__, __LINE__);
    DebugLog(LOG_GENERAL, "TFormMain::ButtonDeleteURLClick: Clear site from list");
    if (list.rowCount() == 0 || list.selectedRow() < 0) {
      DebugLog(LOG_GENERAL, "TFormMain::ButtonDeleteURLClick: END, no items. Unlock grid");
      return;
    }
    DebugLog(LOG_GENERAL, "TFormMain::ButtonDeleteURLClick: Lock download queue");
    {
      DownloadQueue::LockScope queueLock(queue_.get(), __FILE_NAME__, __LINE__);
      try {
        int row = list.selectedRow();
        MyVideo* job = rowData(row);
        if (job) {
          DebugLog(LOG_GENERAL, "TFormMain::Clearfinished1Click: Select video id %d. done? %s queued? %s, url: %s",
                   job->id, YesNo(job->done), YesNo(job->queued), job->url.c_str());
          if (job->done || job->queued) {
            if (queue_) queue_->removeSite(job);
            DeleteRow(row);
            removed = true;
            removedRow = row;
          }
        }
      } catch (...) {
        DebugLog(LOG_GENERAL, "TFormMain::Clearfinished1Click: EXCEPTION clearing list");
        removed = false;
      }
      DebugLog(LOG_GENERAL, "TFormMain::Clearfinished1Click: Unlock download queue");
    }
    DebugLog(LOG_GENERAL, "TFormMain::Clearfinished1Click: Unlock grid");
    // Delete pressed again goes on down the list, but only through rows it
    // removes: landing on a converting row would make the next press ask to
    // stop it.
    MyVideo* next = removed && removedRow < list.rowCount() ? rowData(removedRow) : nullptr;
    if (next && (next->done || next->queued)) list.selectRow(removedRow);
  }
  ListviewQueueSelectItem();
  UpdateOverview();
  if (!removed)
    ShowWarning(
        "%s", Configuration::GetText("FORMMAIN_DELETE", "Only waiting or finished files can be removed from the list.")
                  .c_str());
}

void TFormMain::StopClick() {
  QueueListView& list = view_.queueList();
  int row = list.selectedRow();
  if (row >= 0 && !StopPreviewOf(rowData(row)->id)) StopJob(rowData(row));
  ListviewQueueSelectItem();
}

void TFormMain::StopAllJobs() {
  QueueListView& list = view_.queueList();
  std::vector<MyVideo*> jobs;
  for (int row = 0; row < list.rowCount(); ++row) jobs.push_back(rowData(row));
  OverviewBatch batch(*this);
  for (MyVideo* job : jobs) StopJob(job);
}

int TFormMain::UnfinishedCount() const {
  QueueListView& list = view_.queueList();
  int count = 0;
  for (int row = 0; row < list.rowCount(); ++row) {
    MyVideo* job = rowData(row);
    if (job && !job->done) ++count;
  }
  return count;
}

bool TFormMain::HasDetailsSelected() const {
  QueueListView& list = view_.queueList();
  int row = list.selectedRow();
  MyVideo* job = row >= 0 ? rowData(row) : nullptr;
  return job && job->done && !IsDoneStatus(list.subText(row, 2));
}

void TFormMain::DetailsClick() {
  if (!HasDetailsSelected()) return;
  QueueListView& list = view_.queueList();
  int row = list.selectedRow();
  MyVideo* job = rowData(row);
  std::string status = list.subText(row, 2);
  std::string text;
  auto kept = details_.find(job->id);
  if (kept == details_.end() || kept->second.converterLines.empty()) {
    text = Tr("MainForm", "The converter did not run for this file.");
    if (kept != details_.end() && kept->second.reason != status) text += "\n\n" + ShownReason(kept->second.reason);
  } else {
    text = Tr("MainForm", "The converter's last lines of output:") + "\n\n";
    for (const std::string& line : kept->second.converterLines) text += line + "\n";
  }
  view_.showDetails(list.caption(row) + ": " + ShownStatus(status), text);
}

void TFormMain::ListviewQueueDblClick() {
  if (IsSelectedConverted())
    OpenClick();
  else if (HasDetailsSelected())
    DetailsClick();
}

bool TFormMain::IsSelectedConverted() const {
  QueueListView& list = view_.queueList();
  int row = list.selectedRow();
  MyVideo* job = row >= 0 ? rowData(row) : nullptr;
  return job && job->done && IsDoneStatus(list.subText(row, 2)) && !job->savedAsFilename.empty();
}

bool TFormMain::IsSelectedFinished() const {
  QueueListView& list = view_.queueList();
  int row = list.selectedRow();
  MyVideo* job = row >= 0 ? rowData(row) : nullptr;
  return job && job->done;
}

void TFormMain::OpenClick() {
  if (!IsSelectedConverted()) return;
  QueueListView& list = view_.queueList();
  const std::string& file = rowData(list.selectedRow())->savedAsFilename;
  if (FileSizeOf(file) < 0) {
    ShowWarning("%s", (Tr("MainForm", "The converted file is no longer there:") + "\n" + file).c_str());
    return;
  }
  OpenWithDesktop(file);
}

void TFormMain::ShowInFolderClick() {
  if (!IsSelectedConverted()) return;
  QueueListView& list = view_.queueList();
  std::string folder = std::filesystem::path(rowData(list.selectedRow())->savedAsFilename).parent_path().string();
  OpenWithDesktop(folder + "/");
}

void TFormMain::ConvertAgainClick() {
  if (!IsSelectedFinished()) return;
  QueueListView& list = view_.queueList();
  int row = list.selectedRow();
  MyVideo* job = rowData(row);
  // The row itself goes back to the queue, at its end, with the device
  // chosen now; it stays selected. It is replaced only once its new job
  // exists: a file already waiting elsewhere in the list, or a device with
  // no format, leaves it as it was.
  int32_t id = job->id;
  if (AddFileToQueue(job->url) == Added::Row) {
    LOCK_GRID();
    int old = list.rowOfJob(id);
    if (old >= 0) DeleteRow(old);
    list.selectRow(list.rowCount() - 1);
    UNLOCK_GRID();
  }
  ListviewQueueSelectItem();
}

void TFormMain::OpenWithDesktop(const std::string& target) {
  // xdg-open starts, then may find nothing to open the target with: that
  // comes back later, through the event loop.
  std::weak_ptr<int> alive = alive_;
  auto failed = [alive, target](const std::string& reason) {
    if (!alive.lock()) return;
    DebugLog(LOG_GENERAL, "TFormMain::OpenWithDesktop: xdg-open could not open [%s]: %s", target.c_str(),
             reason.c_str());
    ShowWarning("%s", (Arg(Tr("MainForm", "Could not open %1"), {target}) + "\n\n" + ShownReason(reason)).c_str());
  };
  if (platform::GetShell().openReporting(target, failed)) return;
  DebugLog(LOG_GENERAL, "TFormMain::OpenWithDesktop: could not open [%s]", target.c_str());
  ShowWarning("%s", (Arg(Tr("MainForm", "Could not open %1"), {target}) + "\n\n" +
                     Tr("MainForm",
                        "Norvale opens files with xdg-open, which could not be started. Installing the "
                        "xdg-utils package provides it."))
                        .c_str());
}

bool TFormMain::CanStopSelected() const {
  QueueListView& list = view_.queueList();
  int row = list.selectedRow();
  MyVideo* job = row >= 0 ? rowData(row) : nullptr;
  return job && (!job->done || (preview_.job && preview_.rowId == job->id));
}

void TFormMain::Clearfinished1Click() {
  LOCK_GRID();
  try {
    DeleteRowsWhere([](MyVideo* job) { return job && job->done; });
  } catch (...) {
    DebugLog(LOG_GENERAL, "TFormMain::Clearfinished1Click: EXCEPTION clearing list");
  }
  DebugLog(LOG_GENERAL, "TFormMain::Clearfinished1Click: Unlock grid");
  UNLOCK_GRID();
  ListviewQueueSelectItem();
  UpdateOverview();
}

void TFormMain::Clearqueued1Click() {
  QueueListView& list = view_.queueList();
  {
    GridLockScope grid(*this, __FILE_NAME__, __LINE__);
    DebugLog(LOG_GENERAL, "TFormMain::Clearfinished1Click: Clear finished sites from list");
    if (list.rowCount() == 0) {
      DebugLog(LOG_GENERAL, "TFormMain::Clearfinished1Click: END, no items. Unlock grid");
      return;
    }
    DebugLog(LOG_GENERAL, "TFormMain::Clearfinished1Click: Lock download queue");
    {
      DownloadQueue::LockScope queueLock(queue_.get(), __FILE_NAME__, __LINE__);
      try {
        DeleteRowsWhere([this](MyVideo* job) {
          if (!job || !(job->done || job->queued) || !queue_) return false;
          // Taken again (it is re-entrant): the check cannot see that
          // DeleteRowsWhere runs this inside the scope above.
          DownloadQueue::LockScope again(queue_.get(), __FILE_NAME__, __LINE__);
          return queue_->removeSite(job);
        });
      } catch (...) {
        DebugLog(LOG_GENERAL, "TFormMain::Clearfinished1Click: EXCEPTION clearing list");
      }
      DebugLog(LOG_GENERAL, "TFormMain::Clearfinished1Click: Unlock download queue");
    }
    DebugLog(LOG_GENERAL, "TFormMain::Clearfinished1Click: Unlock grid");
  }
  ListviewQueueSelectItem();
  UpdateOverview();
}

void TFormMain::ButtonOpenSaveToClick() {
  // The folder a job would write into, not one relative to our working
  // directory (or "/" for an empty box).
  std::string folder = UsableOutputFolder(view_.saveToText());
  platform::MakeFolders(folder);
  OpenWithDesktop(folder);
}

void TFormMain::EditSaveToChange() {
  bool saved = true;
  {
    PrefsLockScope prefsLock(__FILE_NAME__, __LINE__);
    std::string text = view_.saveToText();
    Preferences& p = Config().prefs;
    // Stored as a job will use it (absolute, ending in "/"); compared in that
    // form too, so an unchanged folder is not saved again.
    std::string folder = text.empty() ? text : UsableOutputFolder(text);
    if (!folder.empty() && folder != p.SaveTo) {
      p.SaveTo = folder;
      saved = !options_.savePreferences || Config().SaveToRegistry();
    }
  }
  // The user chose the folder just now: a save that failed is theirs to
  // know. Told after the lock is let go, so no worker waits on the box.
  if (!saved) ShowWarning("%s", Config().NotSavedText().c_str());
}

void TFormMain::LabelAdvancedClick() {
  // The view folds its height with the panel: it alone knows the panel's
  // height and any size the user gave the window.
  view_.setAdvancedVisible(!view_.advancedVisible());
}

void TFormMain::LabelAdvancedMouseEnter() { view_.setAdvancedLabelUnderlined(true); }

void TFormMain::LabelAdvancedMouseLeave() { view_.setAdvancedLabelUnderlined(false); }

void TFormMain::sBitBtn1Click() {
  if (FormCloseQuery()) view_.closeWindow();
}

void TFormMain::ButtonHelpClick() {
  std::string page = FindHelpPage();
  if (page.empty()) {
    ShowWarning(
        "%s", Tr("MainForm", "The help page (help.html) was not found beside Norvale or in its data folder.").c_str());
    return;
  }
  // In Norvale's own window: a desktop without a web browser may hand an
  // HTML file to a text editor.
  view_.showHelp(page);
}

void TFormMain::OutsideLinkClick(const std::string& target) { OpenWithDesktop(target); }

void TFormMain::Image1Click() { OpenWithDesktop(links::kSocialPage); }

void TFormMain::ButtonSettingsClick() {
  view_.showSettingsDialog();
  view_.setSaveToText(Config().prefs.SaveTo);
  EditSaveToChange();
  // More conversions at once start waiting files now, not with the next add.
  if (queue_) queue_->settingsChanged();
}

void TFormMain::ButtonAboutClick() { view_.showAboutDialog(); }

void TFormMain::MessageHandler_NewVersionAvailable(platform::Message& m) {
  DefaultHandler(m);
  DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_NewVersionAvailable: BEGIN");
  try {
    view_.showAlert(Config().newVersionCaption, Config().newVersionText, 0);
  } catch (...) {
    DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_NewVersionAvailable: EXCEPTION showing the notice");
  }
  DebugLog(LOG_GENERAL, "TFormMain::MessageHandler_NewVersionAvailable: END");
}

void TFormMain::AlertWindowLinkClick(const std::string& target) {
  try {
    view_.setAlertCloseDelay(2000);
    platform::GetShell().open(target);
  } catch (...) {
    DebugLog(LOG_GENERAL, "TFormMain::AlertWindowLinkClick: EXCEPTION opening [%s]", target.c_str());
  }
}
