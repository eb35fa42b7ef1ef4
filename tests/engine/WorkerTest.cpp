// The worker with the stub converter: output parsing end to end, statuses,
// failures, stopping, output names and the command line.
#include "core/CommandLine.h"
#include "core/Messages.h"
#include "platform/fakes/FakeProcess.h"
#include "platform/fakes/Fakes.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>

namespace {

using engine_test::FilesIn;
using engine_test::MainWindowDouble;
using engine_test::StubConverterPath;
using testing_support::MakeTempDir;
using testing_support::ReadFile;
using testing_support::WriteFile;

// Moves 150 ms on every reading, so no progress change is thinned away.
class SteppingClock : public platform::Clock {
 public:
  // Starts at 12:00:00.000. Every reading first advances 150 ms, more than the 100 ms thinning
  // gap, so every progress change is posted.
  SteppingClock() { clock_.set(12, 0, 0, 0); }
  platform::LocalTime now() override {
    clock_.advanceMs(150);
    return clock_.now();
  }

 private:
  platform::FakeClock clock_;
};

class StubJobs : public ::testing::Test {
 protected:
  std::string source(const std::string& name, const std::string& content = "source") {
    return WriteFile(sources + name, content);
  }
  std::string script(const std::string& body) { return engine_test::WriteScript(work, body); }
  // symlink_status checks the path itself without following a symlink, so a link counts as
  // existing even when its target does not.
  bool exists(const std::string& path) { return std::filesystem::exists(std::filesystem::symlink_status(path)); }
  // A fresh main window with its queue writing into out (an earlier one of
  // the test ends first). Its progress is thinned by a clock that moves
  // 150 ms on every reading, so no change is held back.
  MainWindowDouble& newWindow(int workers = 1, bool overwrite = true) {
    window_.reset();
    EngineEnv env;
    env.clock = &clock_;
    // The window owns the queue, with the given number of workers, writing into out. Only the
    // clock is set in env.
    window_ = std::make_unique<MainWindowDouble>(workers, out, overwrite, nullptr, env);
    return *window_;
  }

  // Each test gets its own fresh folders for sources, outputs and scripts.
  std::string sources = MakeTempDir("src");
  std::string out = MakeTempDir("out");
  std::string work = MakeTempDir("work");

 private:
  // clock_ is declared before window_, so it is destroyed after the window that points to it.
  SteppingClock clock_;
  std::unique_ptr<MainWindowDouble> window_;
};

TEST_F(StubJobs, ProgressAndStatusesReachTheMainWindowInOrder) {
  struct Case {
    std::string script;
    std::vector<int> progress;
    std::vector<uint32_t> reports;
  };
  // Duration 10 s: time 2 s gives 20 and 5 s gives 50, and 100 comes only when the job completes.
  // The reports list every message kind in arrival order, ending with UM_QUEUE_DONE.
  const Case cases[] = {
      {"out Input #0, avi\\n  Duration: 00:00:10.00, start\\n\n"
       "out size= 1kB time=00:00:02.00 \\r\n"
       "out size= 2kB time=00:00:05.00 \\r\n"
       "write-output\n",
       {20, 50, 100},
       {UM_UPDATE_STATUS, UM_UPDATE_PROGRESS, UM_UPDATE_PROGRESS, UM_UPDATE_PROGRESS, UM_UPDATE_STATUS,
        UM_UPDATE_STATUS, UM_QUEUE_DONE}},
      // Without a known duration nothing but the end is progress.
      {"out   Duration: N/A, bitrate: N/A\\n\n"
       "out size= 1kB time=00:00:02.00 \\r\n"
       "write-output\n",
       {100},
       {UM_UPDATE_STATUS, UM_UPDATE_PROGRESS, UM_UPDATE_STATUS, UM_UPDATE_STATUS, UM_QUEUE_DONE}},
  };
  for (const Case& c : cases) {
    // Each case its own name: a name this run wrote is never written again.
    std::string stem = "clip" + std::to_string(&c - cases);
    MainWindowDouble& window = newWindow();
    MyVideo* job = window.addStubJob(source(stem + ".avi"), script(c.script));
    ASSERT_TRUE(window.runUntilAllDone());
    const auto& record = window.records[job->id];
    EXPECT_EQ(record.progress, c.progress);
    EXPECT_EQ(record.reports, c.reports);
    EXPECT_EQ(record.finalStatus, "Done");
    // The output takes the source's stem with the .mp4 extension, in out.
    EXPECT_EQ(job->savedAsFilename, out + stem + ".mp4");
    EXPECT_TRUE(exists(out + stem + ".mp4"));
    EXPECT_EQ(ReadFile(out + stem + ".mp4"), "converted");
  }
  EXPECT_EQ(FilesIn(out), (std::vector<std::string>{"clip0.mp4", "clip1.mp4"}));  // no temporary file left
}

TEST_F(StubJobs, AFailingConverterIsAFailedJobWithItsReasonAndNoOutput) {
  std::string input = source("clip.avi");
  struct Case {
    std::string script;
    std::string status;
  };
  // The status keeps the converter's error line, with the input path prefix stripped and the later
  // "Conversion failed!" line ignored. Without such a line it names the exit code or signal, and a
  // file left empty after exit 0 is a failure too.
  const Case cases[] = {
      {"out " + input + ": Invalid data found when processing input\\n\nwrite-output\nexit 1\n",
       "Error: Invalid data found when processing input"},
      {"out [mp4 @ 0x1] Could not write header\\nConversion failed!\\n\nwrite-output\nexit 1\n",
       "Error: [mp4 @ 0x1] Could not write header"},
      {"exit 3\n", "Error: Converter exited with code 3"},
      {"out  Duration: 00:00:10.00\\n\nout size= time=00:00:05.00 \\r\nwrite-output\nsignal 9\n",
       "Error: Converter ended by signal 9"},
      // Norvale made the file the converter was to write into.
      {"exit 0\n", "Error: The converter wrote an empty file"},
  };
  for (const Case& c : cases) {
    MainWindowDouble& window = newWindow();
    MyVideo* job = window.addStubJob(input, script(c.script));
    ASSERT_TRUE(window.runUntilAllDone());
    const auto& record = window.records[job->id];
    EXPECT_EQ(record.finalStatus, c.status);
    // A failed job never reaches 100%, even after the duration gave 50.
    for (int percent : record.progress) EXPECT_NE(percent, 100) << c.status;
    EXPECT_TRUE(FilesIn(out).empty()) << c.status;  // partial output removed
    EXPECT_EQ(job->savedAsFilename, "");
  }
}

TEST_F(StubJobs, ConverterThatCannotRunFailsTheJob) {
  MainWindowDouble& window = newWindow();
  // A converter that does not exist and a command with an unclosed quote both fail as "Could not
  // run", followed by the executable's name (the stub's base name for the second).
  MyVideo* missing = window.addJob(source("a.avi"), "no-such-converter", "-i @INPUT@ @OUTPUT@");
  MyVideo* unbalanced = window.addJob(source("b.avi"), engine_test::kStubConverter, "-i @INPUT@ '@OUTPUT@");
  ASSERT_TRUE(window.runUntilAllDone());
  EXPECT_EQ(window.records[missing->id].finalStatus, "Error: Could not run no-such-converter");
  EXPECT_EQ(window.records[unbalanced->id].finalStatus, "Error: Could not run stub_converter");
}

TEST_F(StubJobs, AHangingConverterIsEndedAndItsPartialOutputRemoved) {
  // Two workers, so both converters run at once.
  MainWindowDouble& window = newWindow(2);
  std::string pids[2] = {work + "pid-a", work + "pid-b"};
  // One converter ends on SIGTERM, the other ignores it and needs SIGKILL.
  MyVideo* polite = window.addStubJob(source("a.avi"), script("write-output\npidfile " + pids[0] + "\nhang\n"));
  MyVideo* stubborn =
      window.addStubJob(source("b.avi"), script("ignore-term\nwrite-output\npidfile " + pids[1] + "\nhang\n"));
  // Both pid files exist, so each converter has already written its output and is hanging.
  ASSERT_TRUE(window.pumpUntil([&] { return exists(pids[0]) && exists(pids[1]); }));

  // While converting, only hidden temporary names exist.
  std::vector<std::string> names = FilesIn(out);
  ASSERT_EQ(names.size(), 2u);
  // Every name in out starts with a dot.
  for (const std::string& name : names) EXPECT_EQ(name.rfind(".", 0), 0u) << name;
  EXPECT_FALSE(exists(out + "a.mp4"));

  // endConversions returns true within 3000 ms, even though the stubborn converter ignores
  // SIGTERM.
  EXPECT_TRUE(window.queue->endConversions(3000));
  ASSERT_TRUE(window.runUntilAllDone());
  EXPECT_EQ(window.records[polite->id].finalStatus, "Stopped");
  EXPECT_EQ(window.records[stubborn->id].finalStatus, "Stopped");
  EXPECT_TRUE(FilesIn(out).empty());
  for (const std::string& pidFile : pids) {
    pid_t pid = std::stoi(ReadFile(pidFile));
    // kill with signal 0 fails once the process no longer exists.
    EXPECT_NE(::kill(pid, 0), 0) << "converter " << pid << " still exists";
  }
  EXPECT_EQ(platform::LiveChildCount(), 0);
}

TEST_F(StubJobs, TheSourceIsNeverReplaced) {
  // An MP4 converted to MP4 into its own folder: the output goes beside it.
  std::string input = WriteFile(out + "clip.mp4", "the source");
  MainWindowDouble& window = newWindow();
  MyVideo* job = window.addStubJob(input, script("write-output\n"), "mp4");
  ASSERT_TRUE(window.runUntilAllDone());
  EXPECT_EQ(window.records[job->id].finalStatus, "Done");
  EXPECT_EQ(job->savedAsFilename, out + "clip_1.mp4");
  EXPECT_EQ(ReadFile(input), "the source");
  EXPECT_EQ(ReadFile(out + "clip_1.mp4"), "converted");
  EXPECT_EQ(FilesIn(out), (std::vector<std::string>{"clip.mp4", "clip_1.mp4"}));
}

TEST_F(StubJobs, OverwritingReplacesTheOldOutputOnlyWhenTheNewOneIsComplete) {
  engine_test::LetTheClockPass(WriteFile(out + "clip.mp4", "old output"));
  MainWindowDouble& window = newWindow();
  // The failing job wrote "new" before exit 1. The old output must survive.
  MyVideo* failing = window.addStubJob(source("clip.avi"), script("write-output new\nexit 1\n"));
  ASSERT_TRUE(window.runUntilAllDone());
  EXPECT_EQ(window.records[failing->id].finalStatus, "Error: Converter exited with code 1");
  EXPECT_EQ(ReadFile(out + "clip.mp4"), "old output");

  MyVideo* working = window.addStubJob(source("clip.avi"), script("write-output new\n"));
  ASSERT_TRUE(window.runUntilAllDone());
  EXPECT_EQ(window.records[working->id].finalStatus, "Done");
  EXPECT_EQ(ReadFile(out + "clip.mp4"), "new");
}

TEST_F(StubJobs, AnEmptySourceLeavesTheCommandLineBesideTheOutput) {
  std::string input = source("empty clip.avi", "");
  std::string stubScript = script("write-output\n");
  MainWindowDouble& window = newWindow();
  window.addStubJob(input, stubScript);
  ASSERT_TRUE(window.runUntilAllDone());
  // The .sh file holds the shell-joined command with the final output name, not a temporary one,
  // ended by a newline.
  std::string expected = ShellJoin({StubConverterPath(), stubScript, "-i", input, out + "empty clip.mp4"}) + "\n";
  EXPECT_EQ(ReadFile(out + "empty clip.mp4.sh"), expected);
  EXPECT_EQ(FilesIn(out), (std::vector<std::string>{"empty clip.mp4", "empty clip.mp4.sh"}));
}

TEST_F(StubJobs, TwoRunningJobsNeverShareADestination) {
  std::string go = work + "go";
  std::string pids[2] = {work + "pid-1", work + "pid-2"};
  MainWindowDouble& window = newWindow(2);
  for (int i = 0; i < 2; ++i) {
    // Each source sits in its own folder but has the same name, so both jobs want out/clip.mp4.
    std::string input = WriteFile(MakeTempDir("folder") + "clip.avi", "source");
    window.addStubJob(
        input, script("pidfile " + pids[i] + "\nwait-file " + go + "\nwrite-output job " + std::to_string(i) + "\n"));
  }
  // Both have chosen their names before either has written anything.
  ASSERT_TRUE(window.pumpUntil([&] { return exists(pids[0]) && exists(pids[1]); }));
  // Creating the go file releases both stubs at once, and they write different contents.
  WriteFile(go, "");
  ASSERT_TRUE(window.runUntilAllDone());
  EXPECT_EQ(FilesIn(out), (std::vector<std::string>{"clip.mp4", "clip_1.mp4"}));
  EXPECT_NE(ReadFile(out + "clip.mp4"), ReadFile(out + "clip_1.mp4"));
  for (const auto& job : window.jobs) EXPECT_EQ(window.records[job->id].finalStatus, "Done");
}

TEST_F(StubJobs, FileNamesCannotChangeTheCommand) {
  // The names include spaces, quotes, $, ;, backquotes, a newline, non-ASCII bytes, a leading
  // dash, the output placeholder and shell operators.
  const std::vector<std::string> names = {"with space.avi", "quote'\"s.avi", "$HOME;ls.avi",
                                          "`id`.avi",       "new\nline.avi", "\xc3\xbcn\xc3\xaf.avi",
                                          "-dash.avi",      "@OUTPUT@.avi",  "a&&b|c>d.avi"};
  MainWindowDouble& window = newWindow(2);
  std::vector<std::string> argFiles;
  for (size_t i = 0; i < names.size(); ++i) {
    argFiles.push_back(work + "args-" + std::to_string(i));
    window.addStubJob(source(names[i]), script("record-args " + argFiles.back() + "\nwrite-output\n"));
  }
  ASSERT_TRUE(window.runUntilAllDone());
  for (size_t i = 0; i < names.size(); ++i) {
    std::string stem = names[i].substr(0, names[i].size() - 4);
    EXPECT_EQ(window.records[window.jobs[i]->id].finalStatus, "Done") << names[i];
    EXPECT_TRUE(exists(out + stem + ".mp4")) << names[i];
    // The stub saw exactly: -i, the source, the part file Norvale opened.
    std::string recorded = ReadFile(argFiles[i]);
    std::vector<std::string> args;
    // The stub ends each argument with a zero byte, so splitting on '\0' recovers the arguments
    // exactly.
    for (size_t start = 0, end; (end = recorded.find('\0', start)) != std::string::npos; start = end + 1) {
      args.push_back(recorded.substr(start, end - start));
    }
    ASSERT_EQ(args.size(), 3u) << names[i];
    EXPECT_EQ(args[0], "-i");
    EXPECT_EQ(args[1], sources + names[i]);
    // The output is passed as a /dev/fd/ path, not as a name built from the source's name.
    EXPECT_EQ(args[2].rfind("/dev/fd/", 0), 0u) << args[2];
  }
  EXPECT_EQ(FilesIn(out).size(), names.size());
}

TEST_F(StubJobs, AnErrorEscapingTheConversionStillEndsTheJobAndKeepsTheWorker) {
  // A process factory that fails once with "no processes left", then works.
  platform::FailingProcessFactory brokenOnce("no processes left", 1);
  EngineEnv env;
  env.processes = &brokenOnce;
  MainWindowDouble window(1, out, true, nullptr, env);  // its own world: a factory that fails once
  MyVideo* first = window.addStubJob(source("a.avi"), script("write-output\n"));
  ASSERT_TRUE(window.runUntilAllDone());
  EXPECT_EQ(window.records[first->id].finalStatus, "Error: no processes left");
  // The failure is reported as done exactly once.
  EXPECT_EQ(window.records[first->id].doneReports, 1);

  MyVideo* second = window.addStubJob(source("b.avi"), script("write-output\n"));
  ASSERT_TRUE(window.runUntilAllDone());
  EXPECT_EQ(window.records[second->id].finalStatus, "Done");
  EXPECT_TRUE(FilesIn(out) == std::vector<std::string>{"b.mp4"});

  // Every job counts once, failed or not.
  int reported = 0;
  for (const platform::Message& m : window.delivered) {
    if (m.msg == UM_DOWNLOAD_COMPLETE) reported += m.wParam;
  }
  // finishedCount counts jobs finished outside the delivered UM_DOWNLOAD_COMPLETE messages, and
  // the two together must total exactly the two jobs.
  EXPECT_EQ(reported + DownloadQueueThread::finishedCount.load(), 2);
}

}  // namespace
