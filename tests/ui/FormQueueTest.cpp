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
  EXPECT_TRUE(form->rowData(2)->done);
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
  PumpUntil([&] { return form->rowData(0)->done; });
  EXPECT_EQ(Status(0), "Stopped");
  EXPECT_EQ(Progress(0), "");
  EXPECT_EQ(view.list.rowCount(), 3);  // the row stays to say so

  PumpUntil([&] { return Progress(1) == "50%"; });
  view.list.selected = 1;
  view.onAsk = [&] {
    testing_support::WriteFile(gated + ".go", "");
    PumpUntil([&] { return form->rowData(1)->done; });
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
  // Its end, not only its text, which comes a moment before.
  PumpUntil([&] { return form->rowData(0)->done; });
  ASSERT_EQ(Status(0), "Done");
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
  // One worker: one file converts, the other waits.
  EXPECT_EQ(view.questions,
            std::vector<std::string>{
                "1 file is converting and 1 is waiting. Stop them and quit? [Stop and quit/Keep converting]"});

  view.list.selected = 1;
  form->StopClick();
  view.answer = true;
  form->sBitBtn1Click();
  EXPECT_EQ(view.questions.back(), "1 file is still converting. Stop it and quit? [Stop and quit/Keep converting]");
  EXPECT_TRUE(view.closed);
  form->FormClose();  // what the closing window does next
  PumpUntil([&] { return form->rowData(0)->done; });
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
  PumpUntil([&] { return form->rowData(0)->done && Status(1) == "Converting"; });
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
  PumpUntil([&] { return form->rowData(1)->done; });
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

  // The title's and the launcher's whole percent.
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

// The quit question counts what converts and what waits, each with its own
// form for one file and for more.
TEST(QueueOverviewTest, QuitQuestionCountsConvertingAndWaitingFiles) {
  struct Case {
    int converting, waiting;
    const char* text;
  } cases[] = {
      {1, 0, "1 file is still converting. Stop it and quit?"},
      {3, 0, "3 files are still converting. Stop them and quit?"},
      {0, 1, "1 file is waiting. Stop it and quit?"},
      {0, 5, "5 files are waiting. Stop them and quit?"},
      {1, 1, "1 file is converting and 1 is waiting. Stop them and quit?"},
      {1, 4, "1 file is converting and 4 are waiting. Stop them and quit?"},
      {2, 1, "2 files are converting and 1 is waiting. Stop them and quit?"},
      {10, 290, "10 files are converting and 290 are waiting. Stop them and quit?"},
  };
  for (const Case& c : cases) EXPECT_EQ(QuitQuestionText(c.converting, c.waiting), c.text);
}

// The title's percentage weighs each file by its duration, a file whose
// duration is not known yet by its size at the rate of the files known.
TEST(QueueOverviewTest, WorkIsWeighedByDurationElseBySize) {
  struct File {
    double seconds;
    int64_t bytes;
    double done;
  };
  struct Case {
    const char* what;
    std::vector<File> files;
    int percent;
    std::optional<double> left;
  } cases[] = {
      // The only running file is at 20 %, four like it wait: not 80 %.
      {"one of five at 20 %", {{60, 1000, 0.2}, {0, 1000, 0}, {0, 1000, 0}, {0, 1000, 0}, {0, 1000, 0}}, 4, 288},
      {"a short file done, a long one half", {{10, 500, 1}, {90, 4500, 0.5}}, 55, 45},
      {"sizes only", {{0, 1000, 1}, {0, 3000, 0}}, 25, std::nullopt},
      {"30 s per MB done, 2 MB waiting", {{30, 1000000, 1}, {0, 2000000, 0}}, 33, 60},
      {"no size known beside the duration", {{20, 0, 1}, {0, 500, 0}}, 50, 20},
      {"nothing weighs anything: by files", {{0, 0, 1}, {0, 0, 0}}, 50, std::nullopt},
      {"done beyond the end counts as done", {{10, 1, 1.5}, {10, 1, 0}}, 50, 10},
      {"no files", {}, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    WorkTally work;
    for (const File& f : c.files) work.add(f.seconds, f.bytes, f.done);
    EXPECT_EQ(WholePercent(work.fraction()), c.percent) << c.what;
    std::optional<double> left = work.secondsLeft();
    ASSERT_EQ(left.has_value(), c.left.has_value()) << c.what;
    if (left) {
      EXPECT_NEAR(*left, *c.left, 1e-6) << c.what;
    }
  }
}

// The queue's time left, on a clock the test sets: shown as soon as
// anything was converted, counting down, moving beyond that by a few
// percent a second at most, and at once by work added.
TEST(QueueOverviewTest, TimeLeftIsShownEarlyAndStaysSteady) {
  struct Step {
    const char* what;
    double now, converted;
    std::optional<double> left;
    std::optional<int64_t> shown;
  } steps[] = {
      {"the queue starts", 0, 0, std::nullopt, std::nullopt},
      {"nothing converted yet", 3, 0, 120, std::nullopt},
      {"the first seconds: 1 s a second", 4, 4, 116, 116},
      {"steady", 10, 10, 110, 110},
      {"a burst of 10 s: 3 % down, not half", 11, 20, 100, 106},
      {"a stall", 12, 20, 100, 102},
      {"a file of 60 s added", 12, 20, 160, 138},
      {"a file of 60 s stopped", 12, 20, 100, 102},
      {"the duration unknown again", 13, 21, std::nullopt, std::nullopt},
  };
  TimeLeftEstimate estimate;
  for (const Step& s : steps) {
    estimate.update(s.now, s.converted, s.left);
    EXPECT_EQ(estimate.secondsLeft(), s.shown) << s.what;
  }

  // A converter that reports in bursts (3 s of source every other second, 9
  // after each ten seconds' pause) for 300 seconds at 1.5 s a second: the
  // time left counts down by a second a second give or take 3 %, and ends
  // near the truth.
  estimate.reset();
  double converted = 0;
  const double total = 900;
  std::optional<int64_t> last;
  for (int t = 0; t <= 300; ++t) {
    if (t % 20 < 10 && t % 2 == 1) converted += 3;
    if (t % 20 == 19) converted += 15;
    estimate.update(t, converted, total - converted);
    std::optional<int64_t> shown = estimate.secondsLeft();
    if (last && shown) {
      double expected = static_cast<double>(*last) - 1;
      EXPECT_LE(std::abs(static_cast<double>(*shown) - expected), 0.03 * expected + 2) << "at " << t;
    }
    if (t > 0 && converted > 0) {
      EXPECT_TRUE(shown.has_value()) << "at " << t;
    }
    last = shown;
  }
  ASSERT_TRUE(last.has_value());
  EXPECT_NEAR(static_cast<double>(*last), (total - converted) / 1.5, 0.1 * (total - converted) / 1.5);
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
  // 5 s to go, and the waiting file of the same size is taken to be as long:
  // 15 s of source at 2 s a second.
  EXPECT_EQ(view.statusLine, "0 of 2 done \u00b7 1 converting \u00b7 1 waiting \u00b7 about 8 s left");
  EXPECT_EQ(view.caption, "25% \u2013 Norvale");
  EXPECT_EQ(view.list.scrolledTo, 0);

  // A stopped file is no work left to do.
  view.list.selected = 1;
  form->StopClick();
  EXPECT_EQ(view.statusLine, "0 of 2 done \u00b7 1 converting \u00b7 1 stopped \u00b7 about 3 s left");
  EXPECT_EQ(view.caption, "50% \u2013 Norvale");

  testing_support::WriteFile(gated + ".go", "");
  PumpUntil([&] { return form->UnfinishedCount() == 0; });
  EXPECT_EQ(view.statusLine, "1 of 2 done \u00b7 1 stopped");
  EXPECT_EQ(view.caption, "Norvale");
}

// The title weighs a file by the duration its worker's probe read, over the
// converter's own figure: a converted file of 10 s and one of 40 s half done
// are 60 % of the work, not 75 %.
TEST_F(FormTest, TitleWeighsFilesByTheProbedDuration) {
  Init(1);
  std::string first = Source("first-gate.avi");
  form->AddFileToQueue(first);
  std::string gated = Source("long-gate.avi");
  form->AddFileToQueue(gated);
  // The first file's length is learnt from its converter while it runs (a
  // file that ends before its first progress report weighs by its size).
  PumpUntil([&] { return Progress(0) == "50%"; });
  testing_support::WriteFile(first + ".go", "");
  // Its end, not only its text: the end arrives a moment after the row
  // reads "Done".
  PumpUntil([&] { return form->rowData(0)->done && Progress(1) == "50%"; });
  EXPECT_EQ(Status(0), "Done");
  EXPECT_EQ(view.caption, "75% \u2013 Norvale");  // 10 s each, as the converter says

  // The worker that runs the long file learns its length (as from the probe).
  int slot = -1;
  for (int i = 0; i < DownloadQueue::kMaxWorkers; ++i) {
    DownloadQueueThreadInfo* info = form->downloadQueue->threadInfoAt(i);
    if (info && !info->locked_getDone() && info->locked_getCurrentVideoFilename() == gated) slot = i;
  }
  ASSERT_GE(slot, 0);
  form->downloadQueue->threadInfoAt(slot)->locked_setSourceSeconds(40);
  loop.post(UM_UPDATE_PROGRESS, slot, 50);
  loop.deliverAll();
  EXPECT_EQ(view.caption, "60% \u2013 Norvale");

  testing_support::WriteFile(gated + ".go", "");
  PumpUntil([&] { return form->UnfinishedCount() == 0; });
  EXPECT_EQ(view.caption, "Norvale");
}

// The commonest first conversion: an MP4 picked from the Videos folder and
// converted into the same folder goes beside its source under the next free
// name, and the row says where.
TEST_F(FormTest, AFileConvertedIntoItsOwnFolderGoesBesideIt) {
  Init(1);
  Config().prefs.SaveTo = dir;
  std::string source = Source("holiday.mp4", "the phone's video");
  form->AddFileToQueue(source);
  PumpUntil([&] { return form->UnfinishedCount() == 0; });
  EXPECT_EQ(Status(0), "Done");
  EXPECT_EQ(form->rowData(0)->savedAsFilename, dir + "holiday_1.mp4");
  EXPECT_EQ(view.list.rows.at(0).toolTip, "Saved as " + dir + "holiday_1.mp4");
  EXPECT_EQ(testing_support::ReadFile(source), "the phone's video");
  EXPECT_EQ(testing_support::ReadFile(dir + "holiday_1.mp4"), "the phone's video");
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
  EXPECT_EQ(form->rowData(1)->savedAsFilename, dir + "out/good_1.mp4");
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
