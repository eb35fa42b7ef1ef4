// What the worker does so that no file is lost or misreported: outputs are
// verified before "Done", a batch never overwrites its own outputs, inputs
// that are no files are refused, a silent converter is ended, part files of
// killed runs are swept, and the command-line file respects the overwrite
// setting.
#include "core/Configuration.h"
#include "engine/OutputFile.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

namespace {

using engine_test::FilesIn;
using engine_test::MainWindowDouble;
using engine_test::MakeClip;
using testing_support::MakeTempDir;
using testing_support::ReadFile;
using testing_support::WriteFile;

class OutputSafety : public ::testing::Test {
 protected:
  std::string script(const std::string& body) { return engine_test::WriteScript(work, body); }
  std::string sources = MakeTempDir("src");
  std::string out = MakeTempDir("out");
  std::string work = MakeTempDir("work");
};

// Whatever the converter did, a failed job leaves the existing output as it
// was and no part file behind, and says why in plain words.
TEST_F(OutputSafety, ConverterOutcomesAreVerifiedBeforeDone) {
  std::string source = sources + "clip.avi";
  MakeClip(source, 3);
  std::string shortClip = work + "short.avi";
  MakeClip(shortClip, 1);

  struct Case {
    const char* what;
    std::string script;
    std::string status;
  };
  const Case cases[] = {
      {"exit 0, empty file", "copy-file /dev/null\n", "Error: The converter wrote an empty file"},
      {"exit 0 after a trailer it could not write",
       "copy-input\nout [mp4 @ 0x55d0] Error writing trailer of file:x.mp4: No space left on device\\n\n",
       "Error: No space left on device"},
      {"exit 0, output shorter than the source", "copy-file " + shortClip + "\n",
       "Error: The converter wrote an incomplete file"},
      {"exit 0, output is no media", "write-output\n", "Error: The converter wrote an incomplete file"},
      {"exit 0, nothing written", "out nothing\\n\n", "Error: The converter wrote an empty file"},
      {"exit 1", "out Something broke\\n\ncopy-input\nexit 1\n", "Error: Something broke"},
      {"exit 1 on a full disk, the last line blaming the encoder",
       "out av_interleaved_write_frame(): No space left on device\\n\nout [aac @ 0x55d0] Qavg: 120.5\\n\nexit 1\n",
       "Error: No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(out + "clip.mp4", "precious");
    MainWindowDouble window(1, out, /*overwrite=*/true, engine_test::SystemProbe());
    MyVideo* job = window.addStubJob(source, script(c.script));
    ASSERT_TRUE(window.runUntilAllDone());
    EXPECT_EQ(window.records[job->id].finalStatus, c.status);
    EXPECT_EQ(ReadFile(out + "clip.mp4"), "precious");
    EXPECT_EQ(FilesIn(out), std::vector<std::string>{"clip.mp4"});
  }

  // The same converter doing its job replaces the old output.
  engine_test::LetTheClockPass(out + "clip.mp4");
  MainWindowDouble window(1, out, /*overwrite=*/true, engine_test::SystemProbe());
  MyVideo* job = window.addStubJob(source, script("copy-input\n"));
  ASSERT_TRUE(window.runUntilAllDone());
  EXPECT_EQ(window.records[job->id].finalStatus, "Done");
  EXPECT_EQ(ReadFile(out + "clip.mp4"), ReadFile(source));
}

// Unmounts the small file system however the test ends.
struct SmallDisk {
  std::string dir;
  bool mounted = false;
  explicit SmallDisk(const std::string& d) : dir(d) {
    mounted = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=300k") == 0;
  }
  ~SmallDisk() {
    if (mounted) ::umount2(dir.c_str(), MNT_DETACH);
  }
};

TEST_F(OutputSafety, RealFullDiskFailsAndKeepsTheOldOutput) {
  SmallDisk disk(MakeTempDir("small"));
  if (!disk.mounted) GTEST_SKIP() << "cannot mount a 300 kB tmpfs here: " << std::strerror(errno);
  std::string folder = disk.dir + "/";
  std::string source = sources + "long.avi";
  engine_test::RunProgram({"ffmpeg",
                           "-nostdin",
                           "-y",
                           "-loglevel",
                           "error",
                           "-f",
                           "lavfi",
                           "-i",
                           "testsrc2=size=320x240:rate=25:duration=8",
                           "-f",
                           "lavfi",
                           "-i",
                           "sine=frequency=440:duration=8",
                           "-c:v",
                           "mpeg4",
                           "-q:v",
                           "2",
                           "-c:a",
                           "pcm_s16le",
                           source});
  std::string good(20000, 'g');
  WriteFile(folder + "long.mp4", good);

  MainWindowDouble window(1, folder, /*overwrite=*/true, engine_test::SystemProbe());
  MyVideo* job = window.addJob(source, "ffmpeg",
                               "-hide_banner -nostdin -y -i file:@INPUT@ -c:v libx264 -preset ultrafast -qp 0 "
                               "-c:a aac -f mp4 file:@OUTPUT@");
  ASSERT_TRUE(window.runUntilAllDone(std::chrono::seconds(120)));
  EXPECT_EQ(window.records[job->id].finalStatus, "Error: No space left on device");
  EXPECT_EQ(ReadFile(folder + "long.mp4"), good);
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"long.mp4"});
}

// The same stem from two folders and with two extensions: every job of the
// run keeps its own output, whatever the overwrite setting and the number of
// workers. Only a file from before the run may be replaced.
TEST_F(OutputSafety, ABatchNeverOverwritesItsOwnOutputs) {
  std::filesystem::create_directories(sources + "a");
  std::filesystem::create_directories(sources + "b");
  const std::vector<std::string> inputs = {WriteFile(sources + "a/clip.mp4", "first"),
                                           WriteFile(sources + "b/clip.mp4", "second"),
                                           WriteFile(sources + "a/clip.mov", "third")};
  struct Case {
    bool overwrite;
    int workers;
    bool oldOutputThere;
    std::vector<std::string> files;  // in the output folder afterwards
  };
  const Case cases[] = {
      {true, 1, false, {"clip.mp4", "clip_1.mp4", "clip_2.mp4"}},
      {true, 2, false, {"clip.mp4", "clip_1.mp4", "clip_2.mp4"}},
      {false, 2, false, {"clip.mp4", "clip_1.mp4", "clip_2.mp4"}},
      {true, 2, true, {"clip.mp4", "clip_1.mp4", "clip_2.mp4"}},
      {false, 1, true, {"clip.mp4", "clip_1.mp4", "clip_2.mp4", "clip_3.mp4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "overwrite " << c.overwrite << ", workers " << c.workers << ", old output "
                                    << c.oldOutputThere);
    std::string folder = MakeTempDir("batch");
    if (c.oldOutputThere) engine_test::LetTheClockPass(WriteFile(folder + "clip.mp4", "old"));
    MainWindowDouble window(c.workers, folder, c.overwrite);
    std::string converter = script("copy-input\n");
    std::vector<MyVideo*> jobs;
    for (const std::string& input : inputs) jobs.push_back(window.addStubJob(input, converter));
    ASSERT_TRUE(window.runUntilAllDone());
    EXPECT_EQ(FilesIn(folder), c.files);
    std::multiset<std::string> contents;
    for (MyVideo* job : jobs) {
      EXPECT_EQ(window.records[job->id].finalStatus, "Done");
      contents.insert(ReadFile(job->savedAsFilename));
    }
    EXPECT_EQ(contents, (std::multiset<std::string>{"first", "second", "third"}));
    if (c.oldOutputThere && !c.overwrite) {
      EXPECT_EQ(ReadFile(folder + "clip.mp4"), "old");
    }
  }
}

TEST_F(OutputSafety, InputsThatAreNoFilesAreRefusedAndASilentConverterIsEnded) {
  std::string fifo = sources + "pipe.mp4";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string folder = sources + "folder.mp4";
  std::filesystem::create_directories(folder);
  std::string hangs = WriteFile(sources + "hangs.avi", "video");

  MainWindowDouble window(3, out);
  window.changeSettings([](EngineSettings& s) { s.stallSeconds = 1; });
  // A converter that reads a pipe nobody writes to prints nothing, as this
  // one does.
  std::string silent = script("out Input #0\\n\nhang\n");
  MyVideo* pipeJob = window.addStubJob(fifo, silent);
  MyVideo* folderJob = window.addStubJob(folder, silent);
  MyVideo* hangJob = window.addStubJob(hangs, silent);
  // One that keeps printing the same statistics, as ffmpeg does on a huge
  // sparse file it reads without finding a frame; the earlier lines and the
  // first statistics still count as headway.
  std::string frozen = "out Input #0\\n\nout  Duration: 00:10:00.00\\n\n";
  for (int i = 0; i < 100; ++i)
    frozen += "out frame=    0 fps=0.0 size=       0kB time=00:00:00.00 speed=   0x\\r\nsleep 50\n";
  MyVideo* frozenJob = window.addStubJob(WriteFile(sources + "sparse.ts", "video"), script(frozen));
  ASSERT_TRUE(window.runUntilAllDone());

  EXPECT_EQ(window.records[pipeJob->id].finalStatus, "Error: This is a pipe, not a video file");
  EXPECT_EQ(window.records[folderJob->id].finalStatus, "Error: This is a folder, not a video file");
  EXPECT_EQ(window.records[hangJob->id].finalStatus, "Error: The converter stopped making progress");
  EXPECT_EQ(window.records[frozenJob->id].finalStatus, "Error: The converter stopped making progress");
  EXPECT_TRUE(FilesIn(out).empty());
}

pid_t DeadProcessId() {
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST_F(OutputSafety, AJobSweepsItsFolderBeforeWriting) {
  WriteFile(out + ".old.mp4.part-" + std::to_string(DeadProcessId()) + "-4.mp4", "half");
  WriteFile(TemporaryOutputName(out + "killed.mp4"), "half");
  engine_test::AgedFileSystem aged;
  EngineEnv env;
  env.files = &aged;
  MainWindowDouble window(1, out, true, nullptr, env);
  MyVideo* job = window.addStubJob(WriteFile(sources + "clip.avi", "video"), script("write-output\n"));
  ASSERT_TRUE(window.runUntilAllDone());
  EXPECT_EQ(window.records[job->id].finalStatus, "Done");
  EXPECT_EQ(FilesIn(out), std::vector<std::string>{"clip.mp4"});
}

// An empty source leaves the command line beside the output; an existing
// file of that name is the user's and is replaced only when overwriting.
TEST_F(OutputSafety, TheCommandLineFileFollowsTheOverwriteSetting) {
  for (bool overwrite : {false, true}) {
    SCOPED_TRACE(overwrite ? "overwrite" : "no overwrite");
    std::string folder = MakeTempDir("sh");
    engine_test::LetTheClockPass(WriteFile(folder + "clip.mp4.sh", "mine"));
    MainWindowDouble window(1, folder, overwrite);
    MyVideo* job = window.addStubJob(WriteFile(sources + "clip.avi", ""), script("write-output\n"));
    ASSERT_TRUE(window.runUntilAllDone());
    EXPECT_EQ(window.records[job->id].finalStatus, "Done");
    std::string text = ReadFile(folder + "clip.mp4.sh");
    if (overwrite) {
      EXPECT_NE(text.find("clip.mp4"), std::string::npos) << text;
    } else {
      EXPECT_EQ(text, "mine");
    }
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"clip.mp4", "clip.mp4.sh"}));
  }
}

}  // namespace
