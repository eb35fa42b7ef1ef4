/*
 * Tests of the main form, run through the FormTest fixture. Each test calls form handlers directly
 * and lets worker reports travel through the recorded message loop (post, deliverAll, PumpUntil).
 * It then checks what the recording view, the message boxes, the debug log, the settings file and
 * the output folder hold. Init or Create must build the form before any form call. Sources named
 * with "gate" hold at 50% until a ".go" file is written beside them, so a row can be seen
 * mid-conversion. The MegabytesText test needs no form.
 */
#include "core/DebugLog.h"
#include "core/SysUtils.h"
#include "engine/DownloadQueue.h"
#include "tests/ui/FormTestSupport.h"
#include "ui/SizeText.h"

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;

TEST_F(FormTest, RowGoesFromQueuedThroughProgressToDone) {
  Init();
  std::string source = dir + "clip-gate.avi";
  { std::ofstream f(source); }
  // 1572864 bytes is 1.5 × 1048576, so the size column must read "1.5 MB".
  fs::resize_file(source, 1572864);
  form->AddFileToQueue(source);
  ASSERT_EQ(view.list.rowCount(), 1);
  EXPECT_EQ(view.list.caption(0), "clip-gate.avi");
  EXPECT_EQ(view.list.subText(0, 0), "1.5 MB");
  EXPECT_EQ(Progress(0), "");
  EXPECT_EQ(Status(0), "Queued");
  // The row key is the job id, and the first file after Init gets 1.
  EXPECT_EQ(view.list.rowKey(0), 1);

  std::vector<std::string> statuses{"Queued"}, progress{""};
  // Only text that differs from the last recorded value is kept, so repeated reports of the same
  // percentage or status add nothing and the vectors hold the distinct sequence.
  view.list.onChange = [&](int row) {
    if (row != 0) return;
    // Sub-text index 2 is recorded into statuses and index 1 into progress.
    for (auto [seen, index] : {std::pair{&statuses, 2}, std::pair{&progress, 1}}) {
      std::string text = view.list.subText(0, index);
      if (seen->empty() || seen->back() != text) seen->push_back(text);
    }
  };
  // Halfway: the converter waits at its gate.
  PumpUntil([&] { return Progress(0) == "50%"; });
  EXPECT_EQ(Status(0), "Converting");
  // Writing the ".go" file beside the source releases the gated converter so it can finish.
  testing_support::WriteFile(source + ".go", "");
  // The test waits on the done flag rather than on the "Done" text, because the job's end can
  // arrive after the text changes.
  PumpUntil([&] { return form->rowData(0)->done; });
  EXPECT_EQ(statuses.front(), "Queued");
  EXPECT_EQ(statuses[1], "Converting");
  EXPECT_EQ(statuses.back(), "Done");
  // No value between 50% and 100% is seen, since the gated converter reports only at its gate and
  // at its end.
  EXPECT_EQ(progress, (std::vector<std::string>{"", "50%", "100%"}));
  EXPECT_TRUE(fs::exists(dir + "out/clip-gate.mp4"));
  // The output keeps the source's base name in the out folder, with the extension changed to mp4.
  EXPECT_EQ(form->rowData(0)->savedAsFilename, dir + "out/clip-gate.mp4");
}

TEST_F(FormTest, FailedJobShowsTheConvertersReason) {
  Init();
  form->AddFileToQueue(Source("will-fail.avi"));
  PumpUntil([&] { return form->rowData(0)->done; });
  EXPECT_EQ(Status(0), "Error: Not a video file, or the file is damaged");
  EXPECT_EQ(Progress(0), "");  // no percentage: nothing was converted
  EXPECT_FALSE(fs::exists(dir + "out/will-fail.mp4"));
}

TEST_F(FormTest, ReportsThatCannotBeMatchedAreIgnored) {
  Preferences& p = Config().prefs;
  // The log folder must exist and the old log is removed, so that every line found afterwards
  // comes from this test.
  fs::create_directories(p.debugLogFolder);
  fs::remove(p.debugLogFile);
  // LOG_GENERAL lets the ignored-message lines reach the log file.
  p.debugMask = LOG_GENERAL;
  // Create(1) builds the form with one worker but delivers nothing yet, so the queue is not set
  // up.
  Create(1);
  // Before InitHandler: no queue yet.
  platform::Message early{UM_UPDATE_STATUS, 0, 0, 0};
  // Dispatch handles the message at once, so the log can be read straight after.
  form->Dispatch(early);
  EXPECT_NE(ReadFile(p.debugLogFile).find("No download queue object or invalid thread number (0), ignoring message"),
            std::string::npos);
  // Delivering the messages Create posted lets the form finish starting, so the reports below
  // reach a queue.
  loop.deliverAll();
  // -1 and 10 are refused as invalid thread numbers; 5 passes that check but has no thread info
  // with one worker; 0 has a thread but no job.
  for (int32_t thread : {-1, 10, 5, 0}) loop.post(UM_UPDATE_PROGRESS, thread, 42);
  loop.deliverAll();
  std::string log = ReadFile(p.debugLogFile);
  for (const char* line : {
           "MessageHandler_UpdateProgress: No download queue object or invalid thread number (-1), ignoring message",
           "MessageHandler_UpdateProgress: No download queue object or invalid thread number (10), ignoring message",
           "MessageHandler_UpdateProgress: END - no thread info",  // slot 5: MaxThreads is 1
           "MessageHandler_UpdateProgress: END - no site",         // slot 0: no job yet
       })
    EXPECT_NE(log.find(line), std::string::npos) << line;
  // None of the ignored reports may create a row.
  EXPECT_EQ(view.list.rowCount(), 0);

  // A report about a row the user removed changes nothing.
  form->AddFileToQueue(Source("a.avi"));
  PumpUntil([&] { return form->rowData(0)->done; });
  view.list.selected = 0;
  form->ButtonDeleteURLClick();
  ASSERT_EQ(view.list.rowCount(), 0);
  // These reports name slot 0, whose row was just deleted; handling them must neither bring the
  // row back nor show a box.
  loop.post(UM_UPDATE_STATUS, 0, 0);
  loop.post(UM_UPDATE_PROGRESS, 0, 37);
  loop.post(UM_QUEUE_DONE, 0, 0);
  loop.deliverAll();
  EXPECT_EQ(view.list.rowCount(), 0);
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(FormTest, DeleteAndClearKeepRunningJobs) {
  // One worker, so b-slow converts while c, d and e wait.
  Init(1);
  form->AddFileToQueue(Source("a-done.avi"));
  // a-done finishes first, so Clearfinished has a finished row to remove.
  PumpUntil([&] { return form->rowData(0)->done; });
  form->AddFileToQueue(Source("b-slow.avi"));
  form->AddFileToQueue(Source("c.avi"));
  form->AddFileToQueue(Source("d.avi"));
  form->AddFileToQueue(Source("e.avi"));
  PumpUntil([&] { return Status(RowOf("b-slow.avi")) == "Converting"; });

  // view.answer is not set, so the stop question is declined and the row keeps converting.
  view.list.selected = RowOf("b-slow.avi");  // running: asked, and the user keeps it
  form->ButtonDeleteURLClick();
  EXPECT_EQ(view.questions.size(), 1u);
  EXPECT_EQ(Status(RowOf("b-slow.avi")), "Converting");

  view.list.selected = RowOf("c.avi");  // queued: gone from the list and the queue
  form->ButtonDeleteURLClick();
  EXPECT_EQ(RowOf("c.avi"), -1);
  EXPECT_TRUE(boxes.boxes.empty());

  // Only the finished a-done row goes; the running and waiting rows keep their order.
  form->Clearfinished1Click();
  ASSERT_EQ(view.list.rowCount(), 3);
  EXPECT_EQ(view.list.caption(0), "b-slow.avi");
  EXPECT_EQ(view.list.caption(1), "d.avi");
  EXPECT_EQ(view.list.caption(2), "e.avi");

  // The waiting rows leave both the list and the queue's waiting ids; the running row is kept.
  form->Clearqueued1Click();
  ASSERT_EQ(view.list.rowCount(), 1);
  EXPECT_EQ(view.list.caption(0), "b-slow.avi");
  EXPECT_EQ(form->downloadQueue->waitingIdCount(), 0u);

  // Closing ends the running converter; its job fails and leaves no file.
  form->FormClose();
  PumpUntil([&] { return form->rowData(0)->done; });
  EXPECT_EQ(Status(0), "Stopped");
  // Only a-done.mp4 may remain: the stopped job leaves no partial output behind.
  for (auto& e : fs::directory_iterator(dir + "out")) EXPECT_EQ(e.path().filename(), "a-done.mp4");
  EXPECT_FALSE(fs::exists(dir + "out/c.mp4"));
}

TEST_F(FormTest, IdsRiseAlsoForRefusedFiles) {
  Init();
  // Choosing "Empty" shows one warning at once, so the boxes of the refused add are counted from
  // 2.
  form->choices.ComboManufacturer.userSelect(form->choices.ComboManufacturer.find("Empty"));
  ASSERT_EQ(boxes.boxes.size(), 1u);  // the cascade's own warning
  // The refused file still uses id 1, which is why b.avi gets key 2.
  form->AddFileToQueue(Source("a.avi"));
  EXPECT_EQ(view.list.rowCount(), 0);
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[1].text, "No output formats found for device");

  form->choices.ComboManufacturer.userSelect(form->choices.ComboManufacturer.find("Test"));
  form->AddFileToQueue(Source("b.avi"));
  ASSERT_EQ(view.list.rowCount(), 1);
  EXPECT_EQ(view.list.rowKey(0), 2);
}

// A warning box runs a nested loop: reports handled there take the grid lock
// again while AddFileToQueue holds it.
TEST_F(FormTest, ReportsArriveWhileAWarningIsOpen) {
  Init();
  std::string gated = Source("a-gate.avi");
  form->AddFileToQueue(gated);
  PumpUntil([&] { return Status(0) == "Converting"; });
  // Let the worker finish without handling its reports yet.
  testing_support::WriteFile(gated + ".go", "");
  // Scans the loop's pending messages without delivering them.
  auto posted = [&](uint32_t msg) {
    for (const auto& m : loop.pending())
      if (m.msg == msg) return true;
    return false;
  };
  // Polls up to 3000 times at 5 ms (about 15 s) for the worker to post UM_QUEUE_DONE.
  for (int i = 0; i < 3000 && !posted(UM_QUEUE_DONE); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(posted(UM_QUEUE_DONE));
  // With "Empty" chosen, the next AddFileToQueue opens a warning box.
  form->choices.ComboManufacturer.userSelect(form->choices.ComboManufacturer.find("Empty"));
  std::string statusInsideBox;
  // The callback stands in for the box's nested loop: delivering the reports there takes the grid
  // lock again while AddFileToQueue holds it.
  boxes.onShow = [&](const platform::RecordingMessageBoxes::Box&) {
    loop.deliverAll();
    statusInsideBox = Status(0);
  };
  form->AddFileToQueue(Source("b.avi"));
  EXPECT_EQ(statusInsideBox, "Done");
  EXPECT_TRUE(form->rowData(0)->done);
  // The owner reads "No-one" once the add returns, showing the lock was released after the nested
  // use.
  EXPECT_EQ(form->gridLockOwner, "No-one");
}

TEST_F(FormTest, HandedOverFilesAreQueuedFromASnapshot) {
  Init();
  // The hand-off only posts a message; rows appear when it is delivered.
  form->OneInstance1InstanceStarted({Source("x.avi"), Source("y.avi")});
  loop.deliverAll();
  ASSERT_EQ(view.list.rowCount(), 2);
  EXPECT_EQ(view.list.caption(0), "x.avi");
  EXPECT_EQ(view.list.caption(1), "y.avi");

  // A hand-off that arrives inside a warning box of the first one replaces
  // the pending list, but not the one being worked through.
  form->choices.ComboManufacturer.userSelect(form->choices.ComboManufacturer.find("Empty"));
  // Boxes are cleared so the count below holds only the hand-off's warnings.
  boxes.boxes.clear();
  bool nested = false;
  boxes.onShow = [&](const platform::RecordingMessageBoxes::Box&) {
    // The guard makes only the first box hand over files; otherwise each late box would hand over
    // again.
    if (!nested) form->OneInstance1InstanceStarted({"late1", "late2", "late3"});
    nested = true;
  };
  form->OneInstance1InstanceStarted({"p", "q"});
  // Only the p, q hand-off is handled here; the late list waits for a later delivery.
  ASSERT_TRUE(loop.deliverOne());
  EXPECT_EQ(boxes.boxes.size(), 2u);  // p and q only
  loop.deliverAll();
  // 2 boxes for p and q plus 3 for the late files make 5.
  EXPECT_EQ(boxes.boxes.size(), 5u);  // then the three late ones
}

TEST_F(FormTest, SaveFolderIsSavedOnlyWhenItChanges) {
  Init();
  fs::remove(Configuration::SettingsPath());
  // Setting the folder already stored must not write the settings file.
  view.saveTo = Config().prefs.SaveTo;
  form->EditSaveToChange();
  EXPECT_FALSE(fs::exists(Configuration::SettingsPath()));
  view.saveTo = dir + "elsewhere/";
  form->EditSaveToChange();
  EXPECT_EQ(Config().prefs.SaveTo, dir + "elsewhere/");
  EXPECT_NE(ReadFile(Configuration::SettingsPath()).find("SaveTo=\"" + dir + "elsewhere/\""), std::string::npos);
  EXPECT_TRUE(boxes.boxes.empty());

  // A folder chosen that cannot be stored is still used, and the user hears
  // why it will be forgotten.
  fs::remove(Configuration::SettingsPath());
  // A directory at the settings path makes writing it fail with "Is a directory".
  fs::create_directories(Configuration::SettingsPath());
  view.saveTo = dir + "third/";
  form->EditSaveToChange();
  // Removed before the checks so that a failed assertion does not leave the directory for later
  // tests.
  fs::remove(Configuration::SettingsPath());
  EXPECT_EQ(Config().prefs.SaveTo, dir + "third/");
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].icon, platform::BoxIcon::Warning);
  EXPECT_NE(boxes.boxes[0].text.find("Is a directory"), std::string::npos) << boxes.boxes[0].text;
  // The preferences lock must be free again after the failed save.
  EXPECT_EQ(Config().prefsLockedBy(), "No-one");
}

// Settings that a quit cannot store are told before the window goes, but a
// close for a signal ends without a box to wait on.
TEST_F(FormTest, CloseTellsOfSettingsItCouldNotStoreUnlessSignalled) {
  // Both cases run in one test; form.reset at the end destroys the form before the next Init.
  for (bool signalled : {false, true}) {
    SCOPED_TRACE(signalled);
    Init();
    boxes.boxes.clear();
    fs::remove(Configuration::SettingsPath());
    fs::create_directories(Configuration::SettingsPath());  // no file can be written there
    // Marks the close as caused by a signal, so the failed save shows no box.
    if (signalled) form->closingForSignal();
    form->FormClose();
    fs::remove(Configuration::SettingsPath());
    ASSERT_EQ(boxes.boxes.size(), signalled ? 0u : 1u);
    if (!signalled) {
      // The warning names the settings path, so the user knows which file was not written.
      EXPECT_NE(boxes.boxes[0].text.find(Configuration::SettingsPath()), std::string::npos);
    }
    form.reset();
  }
}

TEST_F(FormTest, CloseStoresTheChoiceUnlessHeadless) {
  // Headless, without saving preferences: closing writes no settings file, yet the chosen device
  // stays in memory.
  Create(2, /*savePreferences=*/false);
  loop.deliverAll();
  fs::remove(Configuration::SettingsPath());
  form->FormClose();
  EXPECT_FALSE(fs::exists(Configuration::SettingsPath()));
  EXPECT_EQ(Config().prefs.OutputDevice, "Fake");

  form.reset();
  // A normal form stores the full output choice when it closes.
  Init();
  form->FormClose();
  std::string saved = ReadFile(Configuration::SettingsPath());
  for (const char* line : {"OutputManufacturer=\"Test\"", "OutputDevice=\"Fake\"", "OutputFormat=\"mp4\"",
                           "OutputResolution=\"1x1\"", "OutputAspectRatio=\"16:9\""})
    EXPECT_NE(saved.find(line), std::string::npos) << line;
}

TEST_F(FormTest, DispatchRoutesByNumber) {
  Preferences& p = Config().prefs;
  fs::create_directories(p.debugLogFolder);
  fs::remove(p.debugLogFile);
  Init();
  // The mask is set after Init, so the handlers' lines below are the ones logged.
  p.debugMask = LOG_GENERAL;
  // A hit on the client area is answered as the caption; any other hit result, such as 10, passes
  // unchanged.
  platform::Message hit{WM_NCHITTEST, 0, 0, HTCLIENT};
  form->Dispatch(hit);
  EXPECT_EQ(hit.result, HTCAPTION);
  platform::Message border{WM_NCHITTEST, 0, 0, 10};
  form->Dispatch(border);
  EXPECT_EQ(border.result, 10);
  // Each of these numbers only logs a line; 9999 is one the form does not know, and it must pass
  // quietly.
  for (uint32_t unused : {UM_UPDATE_ICON, UM_THREAD_POPUP, UM_SET_STOP_STATE, UM_SHOW_ACTIVE_COUNT, UM_SET_PAUSE_STATE,
                          UM_DOWNLOAD_COMPLETE, UM_STOP, 9999u}) {
    platform::Message m{unused, 0, 0, 0};
    form->Dispatch(m);
  }
  // The log is read before the mask is cleared.
  std::string log = ReadFile(p.debugLogFile);
  p.debugMask = 0;
  for (const char* line :
       {"TFormMain::DownloadQueueUpdateIconHandler: Not used", "TFormMain::DownloadThreadPopupHandler: END - Not used",
        "TFormMain::MessageHandler_SetStopState: - NOT USED",
        "TFormMain::MessageHandler_ShowActiveDownloadCount: Not used",
        "TFormMain::MessageHandler_SetPauseState: Not used", "TFormMain::DownloadCompleteHandler[",
        "TFormMain::MessageHandler_Stop: Stopping downloads"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
  Config().newVersionCaption = "New";
  Config().newVersionText = "<a href='x'>get it</a>";
  loop.post(UM_NEW_VERSION_AVAILABLE, 0, 0);
  loop.deliverAll();
  // The alert joins caption, text and a trailing 0 with "|".
  EXPECT_EQ(view.alerts, (std::vector<std::string>{"New|<a href='x'>get it</a>|0"}));
}

TEST_F(FormTest, PlaceholderAndAdvancedPanel) {
  Init();
  view.placeholder = true;
  view.chosenFiles = std::vector<std::string>{Source("one.avi"), Source("two.avi")};
  // (10, 10) is outside the placeholder's clickable area, so the click opens no dialog.
  form->ImageListviewMouseMove(10, 10);
  form->ImageListviewClick();
  EXPECT_TRUE(view.dialogs.empty());
  // (294, 139) is inside the placeholder's clickable area: the cursor becomes a hand and the click
  // opens the file dialog.
  form->ImageListviewMouseMove(294, 139);
  EXPECT_TRUE(form->placeholderHandCursor());
  form->ImageListviewClick();
  ASSERT_EQ(view.dialogs.size(), 1u);
  // rfind(..., 0) == 0 checks that the filter string starts with this text.
  EXPECT_EQ(view.dialogs[0].rfind("Select files to convert Video Files|*.AVI;", 0), 0u);
  EXPECT_EQ(view.list.rowCount(), 2);
  EXPECT_FALSE(view.placeholder);

  // The first click hides the advanced panel (height 321); the second shows it again (432).
  form->LabelAdvancedClick();
  EXPECT_FALSE(view.advanced);
  EXPECT_EQ(view.height, 321);
  form->LabelAdvancedClick();
  EXPECT_TRUE(view.advanced);
  EXPECT_EQ(view.height, 432);
}

TEST_F(FormTest, NoDeviceMeansAWarningPerFileAndNoJob) {
  // A profile list holding only a comment leaves no device to choose.
  testing_support::WriteFile(dir + "profiles.txt", "# nothing\n");
  Init();
  ASSERT_EQ(boxes.boxes.size(), 0u);
  view.placeholder = true;
  view.chosenFiles = std::vector<std::string>{Source("1.avi"), Source("2.avi"), Source("3.avi")};
  form->ButtonAddFileClick();
  // Each chosen file gets its own warning and no job, yet the placeholder is still cleared.
  ASSERT_EQ(boxes.boxes.size(), 3u);
  EXPECT_EQ(boxes.boxes[2].text, "Please select a manufacturer and device before adding your video files");
  EXPECT_EQ(view.list.rowCount(), 0);
  EXPECT_FALSE(view.placeholder);
}

TEST(SizeTextTest, MegabytesWithAPointWhateverTheLocale) {
  struct Case {
    int64_t bytes;
    const char* text;
  } cases[] = {{1572864, "1.5"}, {262144, "0.25"}, {713032, "0.68"}, {10486, "0.01"},        {734003200, "700"},
               {0, "0"},         {1000, "0"},      {-1, "?"},        {5368709120LL, "5120"}, {1048576 + 10486, "1.01"}};
  // Bytes are divided by 1048576 and shown with at most two decimals, without trailing zeros. For
  // example, 713032 gives 0.68, 1000 gives 0.00095 which shows as "0", and a negative size gives
  // "?".
  for (const Case& c : cases) EXPECT_EQ(MegabytesText(c.bytes), c.text) << c.bytes;
  // A comma locale must not change the decimal point; EXPECT rather than ASSERT lets the run reach
  // UseCLocale, which restores the locale.
  if (!testing_support::UseCommaLocale()) GTEST_SKIP() << "no comma locale can be made here";
  for (const Case& c : cases) EXPECT_EQ(MegabytesText(c.bytes), c.text) << c.bytes << " (comma locale)";
  testing_support::UseCLocale();
}

}  // namespace

// The size limit goes with each file of a format it applies to, a typed
// limit joins the offers, and the choice is remembered.
TEST_F(FormTest, TheSizeLimitGoesWithEachFileItAppliesTo) {
  Init();
  ChoiceList& devices = form->choices.ComboDevices;
  ChoiceList& limits = form->sizeLimit.list;
  // The "Sized" device's format accepts a limit, so the list is enabled and starts at "No limit".
  ASSERT_TRUE(devices.userSelect(devices.findExact("Sized")));
  ASSERT_TRUE(limits.enabled());
  EXPECT_EQ(limits.currentText(), "No limit");
  limits.userSelect(limits.findExact("25 MB"));
  form->AddFileToQueue(Source("first.avi"));
  // "25 MB" goes to the converter as 25000000 bytes.
  EXPECT_NE(form->rowData(0)->traits.find(" max-size=25000000"), std::string::npos) << form->rowData(0)->traits;

  // view.typed is what the user types after choosing the custom entry: "30M" becomes a "30 MB"
  // entry, which is selected while the custom entry stays last.
  view.typed = "30M";
  limits.userSelect(limits.findExact(SizeLimitChoice::kCustom));
  EXPECT_EQ(limits.currentText(), "30 MB");
  EXPECT_EQ(limits.text(limits.count() - 1), SizeLimitChoice::kCustom);
  // Text that is not a size keeps the previous choice and warns once.
  view.typed = "lots";
  limits.userSelect(limits.findExact(SizeLimitChoice::kCustom));
  EXPECT_EQ(limits.currentText(), "30 MB");
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_NE(boxes.boxes[0].text.find("\"lots\" is not a size"), std::string::npos) << boxes.boxes[0].text;
  // No typed text counts as a cancel.
  view.typed.reset();  // cancelled: nothing changes, nothing said
  limits.userSelect(limits.findExact(SizeLimitChoice::kCustom));
  EXPECT_EQ(limits.currentText(), "30 MB");
  EXPECT_EQ(boxes.boxes.size(), 1u);

  // A format a limit cannot size greys the list out, saying why, and its
  // files go without a limit.
  ASSERT_TRUE(devices.userSelect(devices.findExact("Fake")));
  EXPECT_FALSE(limits.enabled());
  EXPECT_EQ(limits.whyDisabled(), "This format holds sound only: its bit rate decides its size");
  form->AddFileToQueue(Source("second.avi"));
  EXPECT_EQ(form->rowData(1)->traits.find("max-size"), std::string::npos) << form->rowData(1)->traits;

  form->FormClose();
  EXPECT_EQ(Config().prefs.OutputSizeLimit, "30 MB");
  // Cleared so that later tests start without a stored limit.
  Config().prefs.OutputSizeLimit.clear();
}

// Previews are for looking, not keeping: those older than a day go at start,
// newer ones and anything that is not a plain file stay.
TEST_F(FormTest, PreviewsOlderThanADayAreRemovedAtStart) {
  const std::string folder = TFormMain::PreviewFolder();
  ASSERT_FALSE(folder.empty());
  std::filesystem::create_directories(folder);
  const std::string old = testing_support::WriteFile(folder + "old (preview).mp4", "x");
  const std::string recent = testing_support::WriteFile(folder + "recent (preview).mp4", "x");
  std::filesystem::create_directory(folder + "a folder");
  // 25 hours puts the file past the one-day age; the folder is made as old but must stay because
  // it is not a plain file.
  std::filesystem::last_write_time(old, std::filesystem::file_time_type::clock::now() - std::chrono::hours(25));
  std::filesystem::last_write_time(folder + "a folder",
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(25));
  // The cleanup runs during Init.
  Init();
  EXPECT_FALSE(std::filesystem::exists(old));
  EXPECT_TRUE(std::filesystem::exists(recent));
  EXPECT_TRUE(std::filesystem::is_directory(folder + "a folder"));
  // The preview folder is removed so that later runs start without it.
  std::filesystem::remove_all(folder);
}
