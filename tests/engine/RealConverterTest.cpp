// The queue with Debian's ffmpeg on clips made by the test.
#include "core/Messages.h"
#include "core/SysUtils.h"
#include "platform/fakes/FakeProcess.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

#include <algorithm>
#include <filesystem>

namespace {

using engine_test::FilesIn;
using engine_test::MainWindowDouble;
using engine_test::ProbeVideo;
using testing_support::MakeTempDir;

// What a device profile's template looks like once resolution and aspect
// are filled in.
const char kTemplate[] = "-y -i @INPUT@ -vcodec mpeg4 -s 96x72 -acodec aac -ab 64k @OUTPUT@";
const char kExpectedVideo[] = "codec_name=mpeg4\nwidth=96\nheight=72\n";

class RealConverter : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    clip = new std::string(MakeTempDir("clips") + "clip.avi");
    engine_test::MakeClip(*clip);
  }
  static void TearDownTestSuite() {
    delete clip;
    clip = nullptr;
  }

  std::string copyOfClip(const std::string& name) {
    std::filesystem::copy_file(*clip, sources + name);
    return sources + name;
  }

  // Every job ended "Done" after the messages a main window expects: status
  // first, progress never going back and ending at 100, the end last.
  void expectConvertedInOrder(MainWindowDouble& window) {
    for (const auto& job : window.jobs) {
      const auto& record = window.records[job->id];
      EXPECT_EQ(record.finalStatus, "Done") << job->url;
      ASSERT_FALSE(record.progress.empty()) << job->url;
      EXPECT_TRUE(std::is_sorted(record.progress.begin(), record.progress.end())) << job->url;
      EXPECT_EQ(record.progress.back(), 100) << job->url;
      ASSERT_GE(record.reports.size(), 4u);
      EXPECT_EQ(record.reports.front(), UM_UPDATE_STATUS);
      EXPECT_EQ(record.reports.back(), UM_QUEUE_DONE);
      EXPECT_EQ(record.reports[record.reports.size() - 2], UM_UPDATE_STATUS);
      EXPECT_EQ(record.reports[record.reports.size() - 3], UM_UPDATE_STATUS);
      EXPECT_EQ(ProbeVideo(job->savedAsFilename), kExpectedVideo) << job->savedAsFilename;
    }
  }

  static std::string* clip;
  std::string sources = MakeTempDir("src");
  std::string out = MakeTempDir("out");
};

std::string* RealConverter::clip = nullptr;

TEST_F(RealConverter, AQueueOfClipsIsConvertedByTwoWorkers) {
  MainWindowDouble window(2, out, true, engine_test::SystemProbe());
  for (const char* name : {"one.avi", "two.avi", "three.avi", "four.avi"}) {
    window.addJob(copyOfClip(name), "ffmpeg", kTemplate, "mp4");
  }
  ASSERT_TRUE(window.runUntilAllDone(std::chrono::seconds(120)));
  EXPECT_EQ(window.queue->threadAt(2), nullptr);
  expectConvertedInOrder(window);
  EXPECT_EQ(FilesIn(out), (std::vector<std::string>{"four.mp4", "one.mp4", "three.mp4", "two.mp4"}));
}

TEST_F(RealConverter, AwkwardFileNamesConvertAsPlainFiles) {
  const std::vector<std::string> names = {"with space.avi", "it's \"quoted\".avi",   "$HOME;echo x.avi", "`id`.avi",
                                          "new\nline.avi",  "\xc3\xa9t\xc3\xa9.avi", "-dash.avi"};
  MainWindowDouble window(2, out, true, engine_test::SystemProbe());
  for (const std::string& name : names) window.addJob(copyOfClip(name), "ffmpeg", kTemplate, ".mp4");
  ASSERT_TRUE(window.runUntilAllDone(std::chrono::seconds(120)));
  expectConvertedInOrder(window);
  for (const std::string& name : names) {
    EXPECT_TRUE(std::filesystem::exists(out + name.substr(0, name.size() - 4) + ".mp4")) << name;
  }
  EXPECT_EQ(FilesIn(out).size(), names.size());
}

// Outputs that keep only some of the source's streams are as long as what
// they keep: the 2 s sound of a clip with 6 s of picture, as an MP3, and a
// Matroska film without the subtitles that run on after its picture (its
// streams' lengths are tags); both used to be rejected as incomplete. A
// sound that starts late, padded from the file's start as the shipped MP3
// formats do, runs as long as the whole source, not longer.
TEST_F(RealConverter, AnOutputIsAsLongAsTheStreamsItKeeps) {
  const std::string srt = testing_support::WriteFile(sources + "late.srt",
                                                     "1\n00:00:01,000 --> 00:00:02,000\nfirst\n\n"
                                                     "2\n00:00:09,000 --> 00:00:10,000\nlast\n\n");
  const std::vector<std::string> picture = {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=15:duration=6"};
  const std::string mp3 =
      "-y -i @INPUT@ -sn -dn -vn -c:a libmp3lame -b:a 128k -ac 2 -af aresample=async=1:first_pts=0 -f mp3 @OUTPUT@";
  struct Case {
    std::string source;
    std::vector<std::string> make;  // ffmpeg's arguments after the picture
    std::string cmd;
    std::string ext;
    std::string status;
  };
  const std::vector<Case> cases = {
      {sources + "short sound.mp4",
       {"-f", "lavfi", "-i", "sine=duration=2", "-c:v", "mpeg4", "-c:a", "aac"},
       mp3,
       "mp3",
       "Done"},
      {sources + "late sound.mp4",
       {"-itsoffset", "1.5", "-f", "lavfi", "-i", "sine=duration=4.5", "-c:v", "mpeg4", "-c:a", "aac"},
       mp3,
       "mp3",
       "Done"},
      {sources + "late subtitles.mkv",
       {"-f", "lavfi", "-i", "sine=duration=6", "-i", srt, "-map", "0:v", "-map", "1:a", "-map", "2:s", "-c:v", "mpeg4",
        "-c:a", "aac", "-c:s", "srt"},
       "-y -i @INPUT@ -sn -dn -c:v mpeg4 -s 96x72 -c:a aac -b:a 64k -f mp4 @OUTPUT@",
       "mp4",
       "Done (subtitles not kept)"},
  };
  MainWindowDouble window(2, out, true, engine_test::SystemProbe());
  std::vector<MyVideo*> jobs;
  for (const Case& c : cases) {
    std::vector<std::string> make = {"ffmpeg", "-nostdin", "-y", "-loglevel", "error"};
    make.insert(make.end(), picture.begin(), picture.end());
    make.insert(make.end(), c.make.begin(), c.make.end());
    make.push_back(c.source);
    testing_support::ProgramResult made = testing_support::RunProgram(make);
    ASSERT_EQ(made.exitCode, 0) << made.output;
    jobs.push_back(window.addJob(c.source, "ffmpeg", c.cmd, c.ext));
  }
  ASSERT_TRUE(window.runUntilAllDone(std::chrono::seconds(120)));
  for (size_t i = 0; i < jobs.size(); ++i)
    EXPECT_EQ(window.records[jobs[i]->id].finalStatus, cases[i].status) << cases[i].source;
  EXPECT_EQ(FilesIn(out), (std::vector<std::string>{"late sound.mp3", "late subtitles.mp4", "short sound.mp3"}));
}

// What the probe already rejected never starts a converter.
TEST_F(RealConverter, InputsWithNothingToConvertFailBeforeAnyConverterStarts) {
  struct Counting : platform::ProcessFactoryWrapper {
    using ProcessFactoryWrapper::ProcessFactoryWrapper;
    std::unique_ptr<platform::Process> create() override {
      ++made;
      return ProcessFactoryWrapper::create();
    }
    std::atomic<int> made{0};
  } counting(platform::GetProcessFactory());
  std::string subtitles = sources + "subtitles.mkv";
  ASSERT_EQ(engine_test::RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                     "testsrc=s=64x48:d=1", "-map", "0", "-c:v", "mpeg4", sources + "with-video.mkv"})
                .exitCode,
            0);
  testing_support::WriteFile(sources + "subs.srt", "1\n00:00:00,000 --> 00:00:01,000\nHello\n");
  ASSERT_EQ(engine_test::RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", sources + "subs.srt", subtitles})
                .exitCode,
            0);
  const std::pair<std::string, std::string> cases[] = {
      {testing_support::WriteFile(sources + "broken.avi", "this is not a video\n"),
       "Error: Not a video file, or the file is damaged"},
      {testing_support::WriteFile(sources + "empty.avi", ""), "Error: The file is empty"},
      {subtitles, "Error: This file has no picture or sound"},
  };
  EngineEnv env;
  env.processes = &counting;
  MainWindowDouble window(1, out, true, engine_test::SystemProbe(), env);
  std::vector<MyVideo*> jobs;
  for (const auto& [file, status] : cases) jobs.push_back(window.addJob(file, "ffmpeg", kTemplate, "mp4"));
  ASSERT_TRUE(window.runUntilAllDone(std::chrono::seconds(60)));
  for (size_t i = 0; i < jobs.size(); ++i) EXPECT_EQ(window.records[jobs[i]->id].finalStatus, cases[i].second);
  EXPECT_EQ(counting.made, 0);
  EXPECT_TRUE(FilesIn(out).empty());
}

}  // namespace

// Under a size limit: two jobs at once, each in two passes with its own
// statistics, land close under the limit and play whole; a limit that
// cannot be met is refused before any converter runs.
TEST_F(RealConverter, JobsUnderASizeLimitLandCloseUnderIt) {
  const std::string tmp = MakeTempDir("tmp");
  setenv("TMPDIR", tmp.c_str(), 1);
  // Detail that never settles: a fractal zoom with fresh noise each frame.
  const std::string detailed = sources + "detailed.mkv";
  // MPEG-4 and AAC in Matroska, the sound a little longer than the picture:
  // both passes must still see the same frames.
  const std::vector<std::string> make = {"ffmpeg",
                                         "-nostdin",
                                         "-y",
                                         "-loglevel",
                                         "error",
                                         "-f",
                                         "lavfi",
                                         "-i",
                                         "mandelbrot=s=640x360:r=25,noise=alls=10:allf=t",
                                         "-f",
                                         "lavfi",
                                         "-i",
                                         "sine=frequency=330",
                                         "-t",
                                         "20",
                                         "-c:v",
                                         "mpeg4",
                                         "-q:v",
                                         "2",
                                         "-c:a",
                                         "aac",
                                         detailed};
  testing_support::ProgramResult made = testing_support::RunProgram(make);
  ASSERT_EQ(made.exitCode, 0) << made.output;
  std::filesystem::copy_file(detailed, sources + "second.mkv");
  std::filesystem::copy_file(detailed, sources + "too long for the limit.mkv");

  const std::string phone =
      "-hide_banner -nostdin -y -i file:@INPUT@ @MAPS@ -dn -vf \"@VIDEOFILTERS@\" -c:v libx264 -preset veryfast "
      "-crf 22 -maxrate 10000k -bufsize 20000k -profile:v high -level:v 4.2 -pix_fmt yuv420p -c:a aac -b:a 160k -ac 2 "
      "@AUDIOOPTIONS@ -movflags +faststart -f mp4 file:@OUTPUT@";
  const int64_t limit = 2000000;
  MainWindowDouble window(2, out, true, engine_test::SystemProbe());
  std::vector<MyVideo*> jobs;
  for (const char* name : {"detailed.mkv", "second.mkv", "too long for the limit.mkv"}) {
    jobs.push_back(window.addJob(sources + name, "ffmpeg", phone, "mp4"));
    jobs.back()->traits = "fps=60 box=1920x1080 max-size=" + std::to_string(limit);
  }
  jobs[2]->traits = "fps=60 box=1920x1080 max-size=20000";
  ASSERT_TRUE(window.runUntilAllDone(std::chrono::seconds(240)));
  unsetenv("TMPDIR");

  for (int i = 0; i < 2; ++i) {
    const auto& record = window.records[jobs[i]->id];
    ASSERT_EQ(record.finalStatus, "Done") << jobs[i]->url;
    const int64_t size = FileSizeOf(jobs[i]->savedAsFilename);
    EXPECT_LE(size, limit);
    EXPECT_GE(size, limit * 85 / 100);
    EXPECT_TRUE(std::is_sorted(record.progress.begin(), record.progress.end()));
    testing_support::ProgramResult length = testing_support::RunProgram(
        {"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", jobs[i]->savedAsFilename});
    EXPECT_NEAR(std::stod(length.output), 20, 0.5);
  }
  EXPECT_EQ(window.records[jobs[2]->id].finalStatus,
            "Error: Can't fit 20 s into 20 kB: the picture would get under 77 kbit/s. Try a larger limit.");
  EXPECT_EQ(FilesIn(out), (std::vector<std::string>{"detailed.mp4", "second.mp4"}));
  // Nothing of the first passes is left.
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

// A preview of a minute-long clip is the ten seconds from its 25th, cut
// before the input so the converter never reads the start; a source that
// already fits is copied from the key frame before that, and says so.
TEST_F(RealConverter, APreviewIsTheMiddleTenSeconds) {
  auto makeMinute = [&](const std::string& name, const std::vector<std::string>& codecs) {
    std::vector<std::string> make = {
        "ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc2=s=320x180:r=25:d=60",
        "-f",     "lavfi",    "-i", "sine=d=60"};
    make.insert(make.end(), codecs.begin(), codecs.end());
    make.push_back(sources + name);
    testing_support::ProgramResult made = testing_support::RunProgram(make);
    EXPECT_EQ(made.exitCode, 0) << made.output;
    return sources + name;
  };
  const std::string minute = makeMinute("minute.mkv", {"-c:v", "mpeg4", "-q:v", "3", "-c:a", "aac"});
  const std::string fitting = makeMinute("fitting.mkv", {"-c:v", "libx264", "-g", "50", "-c:a", "aac"});
  MainWindowDouble window(2, out, true, engine_test::SystemProbe());
  std::vector<MyVideo*> jobs;
  for (const std::string& source : {minute, fitting}) {
    jobs.push_back(window.addJob(source, "ffmpeg",
                                 "-hide_banner -nostdin -y -i file:@INPUT@ @MAPS@ -vf \"@VIDEOFILTERS@\" -c:v libx264 "
                                 "-preset ultrafast -crf 30 -c:a aac -f mp4 file:@OUTPUT@",
                                 "mp4"));
    jobs.back()->previewSeconds = 10;
  }
  ASSERT_TRUE(window.runUntilAllDone(std::chrono::seconds(120)));
  ASSERT_EQ(window.records[jobs[0]->id].finalStatus, "Done");
  EXPECT_EQ(window.records[jobs[1]->id].finalStatus, "Done (copied, cut at a key frame)");
  EXPECT_EQ(jobs[0]->savedAsFilename, out + "minute (preview).mp4");
  auto length = [](const std::string& file) {
    return std::stod(testing_support::RunProgram(
                         {"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file})
                         .output);
  };
  EXPECT_NEAR(length(jobs[0]->savedAsFilename), 10, 0.2);
  EXPECT_NEAR(length(jobs[1]->savedAsFilename), 10, 2.1);
  // Its first picture is the source's at 25 s, not its first.
  auto firstFrameSsim = [&](const std::string& at) {
    testing_support::ProgramResult r = testing_support::RunProgram(
        {"ffmpeg", "-nostdin", "-i", jobs[0]->savedAsFilename, "-ss", at, "-i", minute, "-lavfi",
         "[0:v]trim=end_frame=1[a];[1:v]trim=end_frame=1[b];[a][b]ssim", "-f", "null", "-"});
    size_t all = r.output.find("All:");
    return all == std::string::npos ? 0.0 : std::stod(r.output.substr(all + 4));
  };
  EXPECT_GT(firstFrameSsim("25"), 0.9);
  EXPECT_LT(firstFrameSsim("0"), 0.8);
}
