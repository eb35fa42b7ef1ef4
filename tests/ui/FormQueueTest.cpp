// The queue as the user sees and steers it: rows that show up whatever path
// brought their file.
#include "engine/DownloadQueue.h"
#include "engine/JobStatus.h"
#include "tests/ui/FormTestSupport.h"
#include "ui/FailureReason.h"
#include "ui/QueueOverview.h"

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The names in a folder, sorted; hidden ones (partial outputs) included.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Files from the command line and from a second start never stay hidden
// behind the placeholder picture.
TEST_F(FormTest, RowsReplaceThePlaceholderWhateverBroughtThem) {
  args = {Source("started-with.avi")};
  Create();
  EXPECT_TRUE(view.placeholder);
  loop.deliverAll();
  ASSERT_EQ(view.list.rowCount(), 1);
  EXPECT_FALSE(view.placeholder);

  form.reset();
  view = RecordingView();
  args.clear();
  Init();
  view.placeholder = true;
  form->OneInstance1InstanceStarted({Source("handed-over.avi")});
  loop.deliverAll();
  ASSERT_EQ(view.list.rowCount(), 1);
  EXPECT_FALSE(view.placeholder);

  // A refused file gets a row too, and it is shown.
  view.placeholder = true;
  fs::create_directories(dir + "a-folder");
  form->AddFileToQueue(dir + "a-folder");
  EXPECT_EQ(view.list.rowCount(), 2);
  EXPECT_FALSE(view.placeholder);
}

// Stopping: a waiting file leaves the queue at once; a converting one is
// stopped after a question, leaves no file, and its worker goes on with the
// next; a file that finishes while the question is open stays done.
TEST_F(FormTest, StopEndsARunningOrWaitingRowAndTheWorkerGoesOn) {
  Init(1);
  form->AddFileToQueue(Source("a-slow.avi"));
  std::string gated = Source("b-gate.avi");
  form->AddFileToQueue(gated);
  form->AddFileToQueue(Source("c.avi"));
  PumpUntil([&] { return Status(0) == "Converting"; });

  view.list.selected = 2;
  EXPECT_TRUE(form->CanStopSelected());
  form->StopClick();
  EXPECT_EQ(Status(2), "Stopped");
  EXPECT_TRUE(view.list.rowData(2)->done);
  EXPECT_FALSE(form->CanStopSelected());
  EXPECT_EQ(form->downloadQueue->waitingIdCount(), 1u);
  EXPECT_TRUE(view.questions.empty());

  view.list.selected = 0;
  form->ButtonDeleteURLClick();  // "Keep converting"
  ASSERT_EQ(view.questions.size(), 1u);
  EXPECT_EQ(view.questions[0], "\"a-slow.avi\" is still converting. Stop it? [Stop/Keep converting]");
  EXPECT_EQ(Status(0), "Converting");
  view.answer = true;
  form->ButtonDeleteURLClick();
  PumpUntil([&] { return view.list.rowData(0)->done; });
  EXPECT_EQ(Status(0), "Stopped");
  EXPECT_EQ(Progress(0), "");
  EXPECT_EQ(view.list.rowCount(), 3);  // the row stays to say so

  PumpUntil([&] { return Progress(1) == "50%"; });
  view.list.selected = 1;
  view.onAsk = [&] {
    testing_support::WriteFile(gated + ".go", "");
    PumpUntil([&] { return view.list.rowData(1)->done; });
  };
  form->ButtonDeleteURLClick();
  EXPECT_EQ(Status(1), "Done");
  EXPECT_EQ(Progress(1), "100%");
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(FilesIn(dir + "out"), std::vector<std::string>{"b-gate.mp4"});
}

// After Delete the selection moves on to the row that took the removed one's
// place only when Delete could remove that one too; a converting row is
// never selected by it, so pressing Delete again never offers to stop one.
TEST_F(FormTest, DeleteLeavesTheSelectionOnlyOnARowItCouldRemove) {
  Init(1);
  form->AddFileToQueue(Source("a.avi"));
  PumpUntil([&] { return Status(0) == "Done"; });
  for (const char* name : {"b-slow.avi", "c.avi", "d.avi"}) form->AddFileToQueue(Source(name));
  PumpUntil([&] { return Status(1) == "Converting"; });

  struct Step {
    const char* select;
    int selectedAfter;  // -1: none
    const char* selectedCaption;
  } steps[] = {
      {"c.avi", 2, "d.avi"},  // a waiting row follows
      {"d.avi", -1, ""},      // the last row: nothing follows
      {"a.avi", -1, ""},      // a converting row follows
  };
  for (const Step& step : steps) {
    view.list.selected = RowOf(step.select);
    form->ButtonDeleteURLClick();
    EXPECT_EQ(RowOf(step.select), -1) << step.select;
    EXPECT_EQ(view.list.selected, step.selectedAfter) << step.select;
    if (step.selectedAfter >= 0) {
      EXPECT_EQ(view.list.caption(step.selectedAfter), step.selectedCaption);
    }
    EXPECT_EQ(view.deleteEnabled, step.selectedAfter >= 0) << step.select;
  }
  form->ButtonDeleteURLClick();  // with nothing selected: nothing asked, nothing removed
  EXPECT_TRUE(view.questions.empty());
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(view.list.rowCount(), 1);
}

TEST_F(FormTest, QuitAsksOnlyWhileFilesAreUnfinished) {
  Init(1);
  form->sBitBtn1Click();
  EXPECT_TRUE(view.closed);
  EXPECT_TRUE(view.questions.empty());

  view.closed = false;
  form->AddFileToQueue(Source("a-slow.avi"));
  form->AddFileToQueue(Source("b.avi"));
  PumpUntil([&] { return Status(0) == "Converting"; });
  form->sBitBtn1Click();  // "Keep converting"
  EXPECT_FALSE(view.closed);
  EXPECT_EQ(view.questions, std::vector<std::string>{
                                "2 files are still converting. Stop them and quit? [Stop and quit/Keep converting]"});

  view.list.selected = 1;
  form->StopClick();
  view.answer = true;
  form->sBitBtn1Click();
  EXPECT_EQ(view.questions.back(), "1 file is still converting. Stop it and quit? [Stop and quit/Keep converting]");
  EXPECT_TRUE(view.closed);
  form->FormClose();  // what the closing window does next
  PumpUntil([&] { return view.list.rowData(0)->done; });
  EXPECT_EQ(Status(0), "Stopped");
  EXPECT_TRUE(FilesIn(dir + "out").empty());
}

TEST(PlainFailureReasonTest, ConverterWordsBecomePlainReasons) {
  struct Case {
    const char* reason;
    std::vector<std::string> lines;
    const char* plain;
  } cases[] = {
      {"Invalid data found when processing input", {}, "Not a video file, or the file is damaged"},
      {"moov atom not found", {}, "Not a video file, or the file is damaged"},
      {"[matroska,webm @ 0x1] EBML header parsing failed", {}, "Not a video file, or the file is damaged"},
      {"No space left on device", {}, "No space left on device"},
      {"Unknown encoder 'libx265'", {}, "This ffmpeg has no encoder for H.265"},
      {"Encoder (codec h264) not found for output stream #0:0", {}, "This ffmpeg has no encoder for H.264"},
      {"Unknown encoder 'libfoo'", {}, "This ffmpeg has no encoder for libfoo"},
      // The folder of Norvale's temporary output is what needs fixing.
      {"Permission denied",
       {"Input #0, avi", "file:/home/u/Videos/.clip.part-12-1.mp4: Permission denied"},
       "Permission denied: /home/u/Videos/"},
      {"Permission denied", {"file:/media/cam/clip.avi: Permission denied"}, "Permission denied: /media/cam/clip.avi"},
      {"Permission denied", {}, "Permission denied"},
      // Norvale's own sentences and unknown complaints stay as they are.
      {"The converter wrote an empty file", {"frame= 1"}, "The converter wrote an empty file"},
      {"[aac @ 0x1] Too many bits", {}, "[aac @ 0x1] Too many bits"},
  };
  for (const Case& c : cases) EXPECT_EQ(PlainFailureReason(c.reason, c.lines), c.plain) << c.reason;
}

// A failed row says why plainly; "Details" shows the converter's own lines,
// and a row that never reached the converter says so.
TEST_F(FormTest, DetailsShowTheConvertersLastLines) {
  Init(1);
  form->AddFileToQueue(Source("a-fail.avi"));
  form->AddFileToQueue(Source("b-slow.avi"));
  form->AddFileToQueue(Source("c.avi"));
  PumpUntil([&] { return view.list.rowData(0)->done && Status(1) == "Converting"; });
  EXPECT_EQ(Status(0), "Error: Not a video file, or the file is damaged");

  view.list.selected = 1;
  EXPECT_FALSE(form->HasDetailsSelected());
  form->ListviewQueueDblClick();
  EXPECT_TRUE(view.details.empty());

  view.list.selected = 0;
  form->ListviewQueueDblClick();
  ASSERT_EQ(view.details.size(), 1u);
  EXPECT_EQ(view.details[0],
            "a-fail.avi: Error: Not a video file, or the file is damaged\n"
            "The converter's last lines of output:\n\nInvalid data found when processing input\n");

  view.list.selected = 2;
  form->StopClick();
  form->DetailsClick();
  ASSERT_EQ(view.details.size(), 2u);
  EXPECT_EQ(view.details[1], "c.avi: Stopped\nThe converter did not run for this file.");
  form->FormClose();
  PumpUntil([&] { return view.list.rowData(1)->done; });
}

// A dropped folder adds its video files, those of its folders too, in name
// order; other files, hidden names and partial outputs stay out. A dropped
// file is queued whatever its name.
TEST_F(FormTest, DroppedFoldersQueueTheirVideosInNameOrder) {
  Init(1);
  std::string folder = dir + "holiday/";
  for (const char* name : {"b.MKV", "a.avi", "notes.txt", "Day 2/c.mp4", "day 1/d.mts", ".hidden.mp4", ".trash/e.mp4",
                           ".clip.part-123-1.mp4", "10.mov", "9.mov"}) {
    fs::create_directories(fs::path(folder + name).parent_path());
    testing_support::WriteFile(folder + name, "video");
  }
  fs::create_directories(folder + "empty.avi");  // a folder, not a file
  form->FilesDropped({folder, Source("readme.txt")});
  std::vector<std::string> captions;
  for (int row = 0; row < view.list.rowCount(); ++row) captions.push_back(view.list.caption(row));
  EXPECT_EQ(captions, (std::vector<std::string>{"10.mov", "9.mov", "a.avi", "b.MKV", "d.mts", "c.mp4", "readme.txt"}));
  PumpUntil([&] { return form->UnfinishedCount() == 0; });
}

// A file added while it still waits or converts is not queued twice, however
// its path is written; the user is told once per try. Once converted it may be
// added again, to convert it once more.
TEST_F(FormTest, TheSameFileIsNotQueuedTwice) {
  Init(1);
  std::string running = Source("gate-first.avi");
  std::string waiting = Source("second.avi");
  form->AddFileToQueue(running);
  form->AddFileToQueue(waiting);
  PumpUntil([&] { return Status(0) == "Converting"; });
  fs::create_directories(dir + "sub");
  for (const std::string& again : {running, waiting, dir + "sub/../second.avi"}) form->AddFileToQueue(again);
  EXPECT_EQ(view.list.rowCount(), 2);
  ASSERT_EQ(boxes.boxes.size(), 3u);
  EXPECT_EQ(boxes.boxes[0].text, "\"gate-first.avi\" is already in the list and was not added again.");
  EXPECT_EQ(boxes.boxes[2].text, "\"second.avi\" is already in the list and was not added again.");

  // Dropped together, the files already there are named in one box, not a
  // box for each to close.
  form->FilesDropped({running, waiting, Source("third.avi")});
  EXPECT_EQ(view.list.rowCount(), 3);
  ASSERT_EQ(boxes.boxes.size(), 4u);
  EXPECT_EQ(boxes.boxes[3].text,
            "2 files are already in the list and were not added again: \"gate-first.avi\", \"second.avi\".");

  testing_support::WriteFile(running + ".go", "");
  PumpUntil([&] { return form->UnfinishedCount() == 0; });
  form->AddFileToQueue(running);
  EXPECT_EQ(view.list.rowCount(), 4);
  EXPECT_EQ(boxes.boxes.size(), 4u);
  PumpUntil([&] { return form->UnfinishedCount() == 0; });
}

TEST(QueueOverviewTest, SpeedAndTimeLeftFromTheProgressSoFar) {
  struct Case {
    int64_t done, duration;
    double wall;
    std::optional<int64_t> left;
    const char* speed;  // nullptr: unknown
  } cases[] = {
      {30, 120, 10.0, 30, "3.0\u00d7"},  // 90 s to go at 3x
      {5, 10, 2.5, 3, "2.0\u00d7"},      // 2.5 s, shown rounded up
      {60, 60, 20.0, 0, "3.0\u00d7"},    // at the end
      {1, 3600, 4.0, 14396, "0.2\u00d7"},
      {0, 120, 10.0, std::nullopt, nullptr},     // nothing converted yet
      {30, 0, 10.0, std::nullopt, "3.0\u00d7"},  // length unknown
      {30, 120, 0.0, std::nullopt, nullptr},     // no time measured
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SecondsLeft(c.done, c.duration, c.wall), c.left) << c.done << "/" << c.duration << " in " << c.wall;
    auto speed = ConversionSpeed(c.done, c.wall);
    EXPECT_EQ(speed ? SpeedText(*speed) : std::string("?"), c.speed ? c.speed : "?") << c.done << " in " << c.wall;
  }
  struct Left {
    int64_t seconds;
    const char* text;
  } texts[] = {{0, "1 s"},           {45, "45 s"},         {60, "1 min"},       {61, "2 min"},
               {3599, "1 h 00 min"}, {3600, "1 h 00 min"}, {3900, "1 h 05 min"}};
  for (const Left& t : texts) EXPECT_EQ(TimeLeftText(t.seconds), t.text) << t.seconds;

  // The title's and the launcher's percent: files done of files counted.
  struct Percent {
    double done, counted;
    int percent;
  } percents[] = {{29, 100, 29}, {57, 100, 57}, {1, 3, 33}, {2, 3, 66}, {199, 200, 99}, {200, 200, 100}, {0, 7, 0}};
  for (const Percent& p : percents)
    EXPECT_EQ(WholePercent(p.done / p.counted), p.percent) << p.done << " of " << p.counted;

  QueueCounts counts;
  counts.total = 300;
  counts.done = 37;
  counts.converting = 4;
  counts.failed = 2;
  counts.secondsLeft = 360;
  EXPECT_EQ(StatusLineText(counts), "37 of 300 done \u00b7 4 converting \u00b7 2 failed \u00b7 about 6 min left");
  counts.converting = 0;
  EXPECT_EQ(StatusLineText(counts), "37 of 300 done \u00b7 2 failed");
}

// The status line, the title's percentage and a running row's speed and
// time left follow the queue.
TEST_F(FormTest, StatusLineAndTitleFollowTheQueue) {
  double now = 100;
  Init(1);
  form->secondsNow = [&now] { return now; };
  std::string gated = Source("a-gate.avi");
  form->AddFileToQueue(gated);
  form->AddFileToQueue(Source("b.avi"));
  EXPECT_EQ(view.statusLine, "0 of 2 done \u00b7 2 waiting");
  PumpUntil([&] { return Progress(0) == "50%"; });
  // 5 of the 10 seconds in 2.5 s: twice as fast as playing.
  now = 102.5;
  loop.post(UM_UPDATE_PROGRESS, 0, 50);
  loop.deliverAll();
  EXPECT_EQ(view.list.rows[0].toolTip, "Converting, 2.0\u00d7, about 3 s left");
  EXPECT_EQ(view.statusLine, "0 of 2 done \u00b7 1 converting \u00b7 1 waiting");  // no converted file to go by
  EXPECT_EQ(view.caption, "25% \u2013 Norvale");
  EXPECT_EQ(view.list.scrolledTo, 0);

  testing_support::WriteFile(gated + ".go", "");
  PumpUntil([&] { return form->UnfinishedCount() == 0; });
  EXPECT_EQ(view.statusLine, "2 of 2 done");
  EXPECT_EQ(view.caption, "Norvale");
}

// A shell whose xdg-open cannot be started.
class BrokenShell : public platform::Shell {
 public:
  bool open(const std::string& target) override {
    tried.push_back(target);
    return false;
  }
  std::optional<std::string> defaultApplication(const std::string&) override { return std::nullopt; }
  std::vector<std::string> tried;
};

// What a finished row offers: a converted file opens (also on a
// double-click) and shows its folder; any finished file can be converted
// again; and a failure to open says so.
TEST_F(FormTest, FinishedRowsOpenShowAndConvertAgain) {
  platform::RecordingShell shell;
  platform::ScopedShell useShell(&shell);
  Init(1);
  form->AddFileToQueue(Source("good.avi"));
  form->AddFileToQueue(Source("bad-fail.avi"));
  PumpUntil([&] { return form->UnfinishedCount() == 0; });

  view.list.selected = 1;
  EXPECT_FALSE(form->IsSelectedConverted());
  form->OpenClick();
  EXPECT_TRUE(shell.opened.empty());

  view.list.selected = 0;
  form->ListviewQueueDblClick();
  form->ShowInFolderClick();
  EXPECT_EQ(shell.opened, (std::vector<std::string>{dir + "out/good.mp4", dir + "out/"}));
  view.list.setSubText(0, 2, kCopiedStatus);  // a copied file is a converted one too
  EXPECT_TRUE(form->IsSelectedConverted());
  EXPECT_FALSE(form->HasDetailsSelected());

  // A finished row, failed or converted, goes back to the queue itself (at
  // its end, still selected) rather than leaving a second row for the file;
  // the new output takes the next free name.
  view.list.selected = 1;
  form->ConvertAgainClick();
  EXPECT_EQ(view.list.selected, 1);
  view.list.selected = 0;
  form->ConvertAgainClick();
  ASSERT_EQ(view.list.rowCount(), 2);
  EXPECT_EQ(view.list.selected, 1);
  EXPECT_EQ(view.list.caption(0), "bad-fail.avi");
  EXPECT_EQ(view.list.caption(1), "good.avi");
  PumpUntil([&] { return form->UnfinishedCount() == 0; });
  EXPECT_EQ(Status(1), "Done");
  EXPECT_EQ(view.list.rowData(1)->savedAsFilename, dir + "out/good_1.mp4");
  EXPECT_TRUE(fs::exists(dir + "out/good.mp4"));

  fs::remove(dir + "out/good_1.mp4");
  view.list.selected = 1;
  form->OpenClick();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "The converted file is no longer there:\n" + dir + "out/good_1.mp4");

  BrokenShell broken;
  platform::ScopedShell useBroken(&broken);
  form->ButtonOpenSaveToClick();
  ASSERT_EQ(boxes.boxes.size(), 2u);
  ASSERT_EQ(broken.tried.size(), 1u);
  EXPECT_EQ(boxes.boxes[1].text.rfind("Could not open " + broken.tried[0] + "\n", 0), 0u) << boxes.boxes[1].text;
  EXPECT_NE(boxes.boxes[1].text.find("xdg-utils"), std::string::npos);
}

}  // namespace
