// The headless mode end to end: the real program, the shipped profiles and
// the real ffmpeg on clips made here.
#include "core/Configuration.h"
#include "platform/Process.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using testing_support::ProgramResult;
using testing_support::RunProgram;
using Result = ProgramResult;

Result Norvale(std::vector<std::string> args) {
  args.insert(args.begin(), NORVALE_PROGRAM);
  return RunProgram(args);
}

std::string Probe(const std::string& file, const char* entries) {
  return RunProgram({"ffprobe", "-v", "error", "-show_entries", entries, "-of", "default=nw=1", file}).output;
}

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = testing_support::MakeTempDir("headless"); }

  std::string Clip(const std::string& name) {
    std::string path = dir + name;
    Result r = RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=s=160x120:r=15:d=1",
                           "-f", "lavfi", "-i", "sine=d=1", "-shortest", "-c:v", "mpeg4", "-c:a", "mp2", path});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return path;
  }

  std::string dir;
};

TEST_F(HeadlessTest, ConvertsFilesForAShippedDevice) {
  Clip("first clip.avi");
  std::string b = Clip("-second $clip;.avi");
  std::string out = dir + "out";
  // File names relative to the folder the command runs in.
  ASSERT_EQ(chdir(dir.c_str()), 0);
  Result r = Norvale({"--headless", "--manufacturer", "android", "--device", "Android phone (older, SD)", "--output",
                      "out", "--jobs", "2", "first clip.avi", b});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("2 converted, 0 failed"), std::string::npos) << r.output;
  for (const char* name : {"first clip", "-second $clip;"}) {
    bool found = false;
    for (auto& e : fs::directory_iterator(out)) {
      if (e.path().stem() != name) continue;
      found = true;
      std::string streams = Probe(e.path().string(), "stream=codec_type,codec_name");
      EXPECT_NE(streams.find("codec_type=video"), std::string::npos) << streams;
      EXPECT_NE(streams.find("codec_type=audio"), std::string::npos) << streams;
    }
    EXPECT_TRUE(found) << name << "\n" << r.output;
  }
  // A headless run never writes the user's settings.
  EXPECT_FALSE(fs::exists(Configuration::SettingsPath()));
}

// The processes named program whose parent is pid.
std::vector<pid_t> ChildrenOf(pid_t pid, const std::string& program) {
  std::vector<pid_t> children;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string stat = testing_support::ReadFile(entry.path().string() + "/stat");
    size_t end = stat.rfind(')');
    if (end == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(stat.c_str() + end + 1, " %c %d", &state, &parent) == 2 && parent == pid &&
        testing_support::ReadFile(entry.path().string() + "/comm") == program + "\n")
      children.push_back(std::stoi(name));
  }
  return children;
}

// Still running: it exists and is not a zombie waiting to be reaped.
bool Running(pid_t pid) {
  std::string stat = testing_support::ReadFile("/proc/" + std::to_string(pid) + "/stat");
  size_t end = stat.rfind(')');
  return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] != 'Z';
}

// Ctrl+C and a kill stop every job, the running one and the waiting one,
// leave no converter and no partial file, and say what was not converted.
TEST_F(HeadlessTest, InterruptStopsTheConversionsAndLeavesNothing) {
  std::string clip = Clip("long.avi");
  std::string second = Clip("second.avi");
  for (auto [signal, code] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
    fs::remove_all(dir + "out");
    auto p = platform::GetProcessFactory().create();
    std::string error;
    // A 4K HEVC encode takes long enough to be interrupted.
    ASSERT_TRUE(p->start({NORVALE_PROGRAM, "--headless", "--device", "Apple TV 4K", "--jobs", "1", "--output",
                          dir + "out", clip, second},
                         &error))
        << error;
    std::string output;
    char buf[4096];
    bool exited = false;
    std::vector<pid_t> converters;
    while (!exited && converters.empty()) {
      exited = p->waitForExit(50) == platform::Process::WaitResult::Exited;
      while (int n = p->readOutput(buf, sizeof buf)) output.append(buf, static_cast<size_t>(n));
      if (output.find("long.avi: Converting") != std::string::npos) converters = ChildrenOf(p->pid(), "ffmpeg");
    }
    ASSERT_FALSE(exited) << output;
    kill(p->pid(), signal);
    while (!exited) {
      exited = p->waitForExit(100) == platform::Process::WaitResult::Exited;
      while (int n = p->readOutput(buf, sizeof buf)) output.append(buf, static_cast<size_t>(n));
    }
    EXPECT_EQ(p->exitStatus().code, code) << output;
    EXPECT_NE(output.find("long.avi: Stopped\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("Error: Stopped"), std::string::npos) << output;
    EXPECT_NE(output.find("Not converted:\n  long.avi: Stopped\n  second.avi: Stopped\n"), std::string::npos) << output;
    EXPECT_NE(output.find("0 converted, 0 failed, 2 stopped, 0 not queued"), std::string::npos) << output;
    EXPECT_TRUE(fs::is_empty(dir + "out")) << "partial output left behind";
    for (pid_t converter : converters) EXPECT_FALSE(Running(converter)) << "converter " << converter << " still runs";
  }
}

TEST_F(HeadlessTest, CorruptInputFailsWithTheReason) {
  std::string bad = testing_support::WriteFile(dir + "broken.mp4", "this is not a video");
  Result r = Norvale({"--headless", "--device", "MP3 audio", "--output", dir + "out", bad});
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("broken.mp4: Error: Not a video file, or the file is damaged\n"), std::string::npos)
      << r.output;
  EXPECT_FALSE(fs::exists(dir + "out/broken.mp3"));
}

// The same stem from two folders and with two extensions: three outputs,
// none overwriting another. A pipe and a folder given as files are refused
// with the reason, a file given twice is converted once and named as a
// duplicate (not as a file no format matches), and the run says it did not
// all go well.
TEST_F(HeadlessTest, ABatchKeepsEveryOutputAndRefusesWhatIsNoFile) {
  fs::create_directories(dir + "a");
  fs::create_directories(dir + "b");
  std::string a = Clip("a/clip.mp4");
  std::string b = Clip("b/clip.mp4");
  std::string mov = Clip("a/clip.mov");
  std::string fifo = dir + "pipe.mp4";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string out = dir + "out";
  Result r = Norvale({"--headless", "--manufacturer", "Apple", "--device", "iPad", "--jobs", "1", "--output", out, a, b,
                      mov, fifo, dir + "b", a});
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("3 converted, 2 failed, 1 not queued"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("\"clip.mp4\" is already in the list"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("no output format"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("pipe.mp4: Error: This is a pipe, not a video file"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("b: Error: This is a folder, not a video file"), std::string::npos) << r.output;
  for (const char* name : {"/clip.mp4", "/clip_1.mp4", "/clip_2.mp4"})
    EXPECT_NE(Probe(out + name, "stream=codec_name").find("h264"), std::string::npos) << name;
}

// Text subtitles stay as a switchable track with their language where the
// format takes them; where it does not, the row says they were not kept.
TEST_F(HeadlessTest, SubtitlesAreKeptOrTheRowSaysSo) {
  std::string srt = testing_support::WriteFile(dir + "s.srt", "1\n00:00:00,000 --> 00:00:00,900\nBonjour\n");
  std::string source = dir + "subtitled.mkv";
  Result made = RunProgram({"ffmpeg",
                            "-nostdin",
                            "-v",
                            "error",
                            "-y",
                            "-f",
                            "lavfi",
                            "-i",
                            "testsrc=s=160x120:r=15:d=1",
                            "-f",
                            "lavfi",
                            "-i",
                            "sine=d=1",
                            "-i",
                            srt,
                            "-map",
                            "0",
                            "-map",
                            "1",
                            "-map",
                            "2",
                            "-c:v",
                            "mpeg4",
                            "-c:a",
                            "mp2",
                            "-c:s",
                            "srt",
                            "-metadata:s:s:0",
                            "language=fra",
                            source});
  ASSERT_EQ(made.exitCode, 0) << made.output;

  Result phone = Norvale({"--headless", "--device", "iPhone 7 and later", "--output", dir + "out", source});
  ASSERT_EQ(phone.exitCode, 0) << phone.output;
  EXPECT_NE(phone.output.find("subtitled.mkv: Done\n"), std::string::npos) << phone.output;
  EXPECT_EQ(Probe(dir + "out/subtitled.mp4", "stream=codec_name:stream_tags=language"),
            "codec_name=h264\nTAG:language=und\ncodec_name=aac\nTAG:language=und\ncodec_name=mov_text\n"
            "TAG:language=fra\n");

  Result avi = Norvale({"--headless", "--device", "DivX/Xvid player (AVI)", "--output", dir + "out", source});
  ASSERT_EQ(avi.exitCode, 0) << avi.output;
  EXPECT_NE(avi.output.find("subtitled.mkv: Done (subtitles not kept)\n"), std::string::npos) << avi.output;
}

TEST_F(HeadlessTest, UsageErrorsNameWhatIsOffered) {
  Result device = Norvale({"--headless", "--device", "Toaster 3000", "x.avi"});
  EXPECT_EQ(device.exitCode, 2);
  EXPECT_NE(device.output.find("unknown device \"Toaster 3000\""), std::string::npos) << device.output;
  EXPECT_NE(device.output.find("Apple|iPad"), std::string::npos) << device.output;

  Result maker = Norvale({"--headless", "--manufacturer", "Acme", "x.avi"});
  EXPECT_EQ(maker.exitCode, 2);
  EXPECT_NE(maker.output.find("\"Apple\""), std::string::npos) << maker.output;

  Result option = Norvale({"--headless", "--device", "iPad", "--resolution", "7x7", "x.avi"});
  EXPECT_EQ(option.exitCode, 2);
  EXPECT_NE(option.output.find("unknown resolution \"7x7\"; offered: "), std::string::npos) << option.output;

  EXPECT_EQ(Norvale({"--headless", "--jobs", "11", "x.avi"}).exitCode, 2);
  EXPECT_EQ(Norvale({"--headless", "--bogus"}).exitCode, 2);
  EXPECT_EQ(Norvale({"--headless"}).exitCode, 2);
  EXPECT_EQ(Norvale({"--headless", "--output", "", "x.avi"}).exitCode, 2);
  EXPECT_EQ(Norvale({"--headless", ""}).exitCode, 2);
}

// Runs Norvale with standard input read from a file (a pipe's writer would
// be one more thread); output and errors together, as RunProgram gives them.
Result NorvaleWithInput(std::vector<std::string> args, const std::string& input) {
  args.insert(args.begin(), NORVALE_PROGRAM);
  std::string outputPath = testing_support::MakeTempDir("output") + "out.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Result r;
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return r;
  r.started = true;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.output = testing_support::ReadFile(outputPath);
  return r;
}

// A library split across machines: each run reads the same zero-separated
// list from standard input (as find -print0 | norvale … --files-from - gives
// it), after its own argument, and converts its share. The converter is the
// stub, which copies the clip, so the run takes no encoding time.
TEST_F(HeadlessTest, ShardsOfAListFromStandardInput) {
  // The stub on PATH and the test's profiles.txt in the working folder, for
  // this test only: the next ones run the shipped profiles.
  struct Restore {
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    fs::path folder = fs::current_path();
    ~Restore() {
      setenv("PATH", path.c_str(), 1);
      fs::current_path(folder);
    }
  } restore;
  ASSERT_EQ(setenv("PATH", (std::string(NORVALE_STUB_DIR) + ":" + restore.path).c_str(), 1), 0);
  std::string script = testing_support::WriteFile(dir + "copy.script", "copy-input\n");
  // The working folder's profiles.txt comes first.
  testing_support::WriteFile(dir + "profiles.txt",
                             "Test|Stub|mp4|V|A|1|*1x1|16:9|stub_converter|" + script + " -i @INPUT@ @OUTPUT@|\n");
  ASSERT_EQ(chdir(dir.c_str()), 0);

  std::string clip = Clip("clip.avi");
  const std::vector<std::string> names = {"argument",         "with space", "-dash", "two\nlines",
                                          "latin1-\xe9t\xe9", "trailing ",  "last"};
  std::string list;
  for (size_t i = 0; i < names.size(); ++i) {
    fs::copy_file(clip, dir + names[i] + ".avi");
    if (i > 0) list += dir + names[i] + ".avi" + '\0';
  }
  // The argument again under another spelling, at a position of shard 1: it
  // goes with its first spelling to shard 0, which names it as a duplicate;
  // shard 1 never converts it.
  fs::create_directory(dir + "a");
  list += dir + "a/../argument.avi" + '\0';
  std::string listFile = testing_support::WriteFile(dir + "list", list);

  std::set<std::string> converted;
  for (int shard = 0; shard < 2; ++shard) {
    SCOPED_TRACE("shard " + std::to_string(shard));
    std::string out = dir + "out" + std::to_string(shard);
    Result r = NorvaleWithInput({"--headless", "--manufacturer", "Test", "--device", "Stub", "--output", out, "--null",
                                 "--files-from", "-", "--shard", std::to_string(shard) + "/2", "argument.avi"},
                                listFile);
    size_t share = shard == 0 ? 4 : 3;
    ASSERT_EQ(r.exitCode, shard == 0 ? 1 : 0) << r.output;
    EXPECT_NE(
        r.output.find("Shard " + std::to_string(shard) + "/2: " + std::to_string(shard == 0 ? 5 : 3) + " of 8 files"),
        std::string::npos)
        << r.output;
    EXPECT_NE(
        r.output.find(std::to_string(share) + " converted, 0 failed, " + (shard == 0 ? "1" : "0") + " not queued"),
        std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("\"argument.avi\" is already in the list") != std::string::npos, shard == 0) << r.output;
    // Positions 0, 2, 4, 6 and 1, 3, 5: the argument first, then the list in its order.
    std::set<std::string> here;
    for (auto& e : fs::directory_iterator(out)) here.insert(e.path().stem().string());
    std::set<std::string> expected;
    for (size_t i = static_cast<size_t>(shard); i < names.size(); i += 2) expected.insert(names[i]);
    EXPECT_EQ(here, expected) << r.output;
    converted.insert(here.begin(), here.end());
  }
  EXPECT_EQ(converted, std::set<std::string>(names.begin(), names.end()));

  // More runs than files: a run with an empty share has nothing to do, which
  // is no failure of the batch.
  Result idle = NorvaleWithInput({"--headless", "--manufacturer", "Test", "--device", "Stub", "--output", dir + "idle",
                                  "--null", "--files-from", "-", "--shard", "9/10", "argument.avi"},
                                 listFile);
  EXPECT_EQ(idle.exitCode, 0) << idle.output;
  EXPECT_NE(idle.output.find("Shard 9/10: 0 of 8 files"), std::string::npos) << idle.output;
  EXPECT_NE(idle.output.find("0 converted, 0 failed"), std::string::npos) << idle.output;
}

// A list that cannot be read, and --shard forms that mean nothing, are usage
// errors that say what is wrong before anything is converted.
TEST_F(HeadlessTest, ListAndShardUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::string missing = dir + "no-such-list";
  std::vector<Case> cases = {
      {{"--files-from", missing}, "norvale: cannot open the file list " + missing + ": No such file or directory\n"},
      {{"--files-from", dir}, "norvale: cannot read the file list " + dir + ": Is a directory\n"},
      {{"--files-from"}, "option --files-from needs a value"},
      {{"--files-from="}, "--files-from needs a file"},
  };
  for (const char* shard : {"3/3", "-1/2", "a/b", "0/0", "1", "1/2/3", ""})
    cases.push_back({{"--shard", shard, "x.avi"}, "--shard takes K/N"});
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--headless", "--device", "iPad"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = Norvale(args);
    SCOPED_TRACE(r.output);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find(c.message), std::string::npos);
  }
}

TEST_F(HeadlessTest, ListHelpAndVersion) {
  Result list = Norvale({"--list-devices"});
  EXPECT_EQ(list.exitCode, 0);
  EXPECT_EQ(list.output.rfind("Apple|", 0), 0u) << list.output;
  EXPECT_NE(list.output.find("\nLegacy devices|DVD player\n"), std::string::npos);
  Result help = Norvale({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("Usage: norvale --headless"), std::string::npos);
  for (const char* option : {"--files-from LIST", "--null", "--shard K/N"})
    EXPECT_NE(help.output.find(option), std::string::npos) << option;
  Result version = Norvale({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.output.rfind("Norvale ", 0), 0u);
}

}  // namespace
