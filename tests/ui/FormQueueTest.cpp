// The queue as the user sees and steers it: rows that show up whatever path
// brought their file.
#include "engine/DownloadQueue.h"
#include "tests/ui/FormTestSupport.h"
#include "ui/FailureReason.h"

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

}  // namespace
