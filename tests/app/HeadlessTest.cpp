// The headless mode end to end: the real program, the shipped profiles and
// the real ffmpeg on clips made here.
#include "core/Configuration.h"
#include "platform/Process.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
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

  Result size = Norvale({"--headless", "--device", "iPad", "--max-size", "lots", "x.avi"});
  EXPECT_EQ(size.exitCode, 2);
  EXPECT_NE(size.output.find("--max-size takes a size such as 25M or 1.5G (or none), not 'lots'"), std::string::npos)
      << size.output;
  Result sound = Norvale({"--headless", "--device", "MP3 audio", "--max-size", "5M", "x.avi"});
  EXPECT_EQ(sound.exitCode, 2);
  EXPECT_NE(sound.output.find("--max-size cannot apply to this format: This format holds sound only"),
            std::string::npos)
      << sound.output;
}

// --preview: the middle ten seconds of each file, named as a preview, under
// the limit's share for those seconds.
TEST_F(HeadlessTest, PreviewConvertsTheMiddleUnderItsShareOfTheLimit) {
  std::string clip = dir + "long.avi";
  Result made = RunProgram(
      {"ffmpeg", "-nostdin", "-v", "error",     "-y",   "-f",    "lavfi", "-i", "testsrc2=s=640x360:r=25:d=30",
       "-f",     "lavfi",    "-i", "sine=d=30", "-c:v", "mpeg4", "-q:v",  "2",  "-c:a",
       "mp2",    clip});
  ASSERT_EQ(made.exitCode, 0) << made.output;
  Result r = Norvale(
      {"--headless", "--device", "iPhone 7 and later", "--preview", "--max-size", "1M", "--output", dir + "out", clip});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const std::string preview = dir + "out/long (preview).mp4";
  EXPECT_NE(r.output.find(preview), std::string::npos) << r.output;
  EXPECT_LE(fs::file_size(preview), 1000000u * 10 / 30);
  EXPECT_EQ(Probe(preview, "format=duration").substr(0, 11), "duration=10");
  EXPECT_FALSE(fs::exists(dir + "out/long.mp4"));
  EXPECT_EQ(Norvale({"--headless", "--preview=0", clip}).exitCode, 2);
}

// A limit given on the command line: said, met, and the file still whole.
TEST_F(HeadlessTest, MaxSizeMakesEachFileFit) {
  std::string clip = dir + "busy.mkv";
  Result made = RunProgram({"ffmpeg",    "-nostdin", "-v",
                            "error",     "-y",       "-f",
                            "lavfi",     "-i",       "mandelbrot=s=640x360:r=25,noise=alls=8:allf=t",
                            "-f",        "lavfi",    "-i",
                            "sine",      "-t",       "4",
                            "-c:v",      "libx264",  "-preset",
                            "ultrafast", "-crf",     "16",
                            "-c:a",      "flac",     clip});
  ASSERT_EQ(made.exitCode, 0) << made.output;
  Result r =
      Norvale({"--headless", "--device", "iPhone 7 and later", "--max-size", "300k", "--output", dir + "out", clip});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("Each file at most 300 kB"), std::string::npos) << r.output;
  const auto size = fs::file_size(dir + "out/busy.mp4");
  EXPECT_LE(size, 300000u);
  EXPECT_GE(size, 255000u);
  EXPECT_EQ(Probe(dir + "out/busy.mp4", "stream=codec_name"), "codec_name=h264\ncodec_name=aac\n");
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

// The stub converter on PATH and a profile "Test|Stub" that runs it with
// script in the working folder, for one test: the next ones run the shipped
// profiles.
class StubProfile {
 public:
  StubProfile(const std::string& dir, const std::string& script) {
    EXPECT_EQ(setenv("PATH", (std::string(NORVALE_STUB_DIR) + ":" + path_).c_str(), 1), 0);
    std::string file = testing_support::WriteFile(dir + "stub.script", script);
    testing_support::WriteFile(dir + "profiles.txt",
                               "Test|Stub|mp4|V|A|1|*1x1|16:9|stub_converter|" + file + " -i @INPUT@ @OUTPUT@|\n");
    EXPECT_EQ(chdir(dir.c_str()), 0);
  }
  ~StubProfile() {
    setenv("PATH", path_.c_str(), 1);
    fs::current_path(folder_);
  }

 private:
  std::string path_ = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  fs::path folder_ = fs::current_path();
};

// The report's lines, each a JSON object, by source; a line that is not
// one fails the test.
std::map<std::string, QJsonObject> ReportBySource(const std::string& path) {
  std::map<std::string, QJsonObject> bySource;
  std::string text = testing_support::ReadFile(path);
  EXPECT_TRUE(text.empty() || text.back() == '\n') << text;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = text.substr(start, end - start);
    QJsonParseError error;
    QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
    EXPECT_TRUE(doc.isObject()) << line << ": " << error.errorString().toStdString();
    QJsonObject o = doc.object();
    for (const char* key : {"source", "output", "status", "reason", "seconds", "bytes_in", "bytes_out"})
      EXPECT_TRUE(o.contains(key)) << key << " missing in " << line;
    std::string source = o.value("source").toString().toStdString();
    EXPECT_EQ(bySource.count(source), 0u) << source << " reported twice";
    bySource[source] = o;
  }
  return bySource;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// --report: a line per file as it ends, whatever became of it, in a file
// several runs may share; a link planted in its place is not followed.
TEST_F(HeadlessTest, ReportHasALinePerFile) {
  StubProfile stub(dir, "copy-input\n");
  std::string good = Clip("good.avi");
  std::string bad = testing_support::WriteFile(dir + "bad.avi", "this is not a video");
  fs::create_directory(dir + "folder.avi");
  std::string report = dir + "report.jsonl";
  // A line another shard wrote before stays.
  testing_support::WriteFile(report,
                             "{\"source\":\"other\",\"output\":null,\"status\":\"stopped\",\"reason\":null,"
                             "\"seconds\":0,\"bytes_in\":null,\"bytes_out\":null}\n");
  Result r = Norvale({"--headless", "--manufacturer", "Test", "--device", "Stub", "--output", dir + "out", "--report",
                      report, good, bad, dir + "folder.avi"});
  ASSERT_EQ(r.exitCode, 1) << r.output;
  auto lines = ReportBySource(report);
  ASSERT_EQ(lines.size(), 4u) << testing_support::ReadFile(report);
  EXPECT_EQ(lines["other"].value("status").toString(), "stopped");

  QJsonObject converted = lines[good];
  EXPECT_EQ(converted.value("status").toString(), "converted");
  EXPECT_EQ(converted.value("output").toString().toStdString(), dir + "out/good.mp4");
  EXPECT_TRUE(converted.value("reason").isNull());
  EXPECT_EQ(converted.value("bytes_in").toDouble(), static_cast<double>(fs::file_size(good)));
  EXPECT_EQ(converted.value("bytes_out").toDouble(), static_cast<double>(fs::file_size(dir + "out/good.mp4")));
  EXPECT_GE(converted.value("seconds").toDouble(), 0.0);

  QJsonObject failed = lines[bad];
  EXPECT_EQ(failed.value("status").toString(), "failed");
  EXPECT_EQ(failed.value("reason").toString(), "Not a video file, or the file is damaged");
  EXPECT_TRUE(failed.value("output").isNull());
  EXPECT_TRUE(failed.value("bytes_out").isNull());
  EXPECT_EQ(failed.value("bytes_in").toDouble(), 19.0);

  QJsonObject refused = lines[dir + "folder.avi"];
  EXPECT_EQ(refused.value("status").toString(), "failed");
  EXPECT_EQ(refused.value("reason").toString(), "This is a folder, not a video file");

  // A link in the report's place is refused before anything is converted.
  std::string target = testing_support::WriteFile(dir + "target", "");
  fs::create_symlink(target, dir + "link.jsonl");
  Result linked = Norvale({"--headless", "--manufacturer", "Test", "--device", "Stub", "--output", dir + "out2",
                           "--report", dir + "link.jsonl", good});
  EXPECT_EQ(linked.exitCode, 2) << linked.output;
  EXPECT_NE(linked.output.find("cannot open the report " + dir + "link.jsonl: it is a symbolic link"),
            std::string::npos)
      << linked.output;
  EXPECT_EQ(testing_support::ReadFile(target), "");
  EXPECT_FALSE(fs::exists(dir + "out2"));
}

// --resume: a run started again converts only what the last one did not
// finish; the record in the output folder finds outputs that took another
// name, and when the record is lost the outputs are checked themselves.
TEST_F(HeadlessTest, ResumeConvertsOnlyWhatIsMissing) {
  std::string log = dir + "converter.log";
  StubProfile stub(dir, "log-input " + log + "\ncopy-input\n");
  std::string a = Clip("a.avi"), b = Clip("b.avi"), c = Clip("c.avi");
  std::string out = dir + "out/";
  fs::create_directory(out);
  // Someone else's b.mp4: b's output becomes b_1.mp4.
  testing_support::WriteFile(out + "b.mp4", "not ours");
  auto run = [&](std::vector<std::string> files, bool resume) {
    std::vector<std::string> args = {"--headless", "--manufacturer",    "Test", "--device",
                                     "Stub",       "--output",          out,    "--no-overwrite",
                                     "--report",   out + "report.jsonl"};
    if (resume) args.push_back("--resume");
    args.insert(args.end(), files.begin(), files.end());
    fs::remove(log);
    fs::remove(out + "report.jsonl");
    return Norvale(args);
  };
  auto converted = [&] {
    std::vector<std::string> lines = Lines(testing_support::ReadFile(log));
    return std::set<std::string>(lines.begin(), lines.end());
  };

  Result first = run({a, b}, true);
  ASSERT_EQ(first.exitCode, 0) << first.output;
  EXPECT_EQ(converted(), (std::set<std::string>{a, b}));
  ASSERT_TRUE(fs::exists(out + "b_1.mp4"));
  EXPECT_EQ(Lines(testing_support::ReadFile(out + ".norvale-manifest.jsonl")).size(), 2u);

  // Again, with one more file: only that one converts.
  Result again = run({a, b, c}, true);
  ASSERT_EQ(again.exitCode, 0) << again.output;
  EXPECT_EQ(converted(), (std::set<std::string>{c}));
  EXPECT_NE(again.output.find("1 converted, 2 already converted, 0 failed, 0 not queued"), std::string::npos)
      << again.output;
  EXPECT_NE(again.output.find("b.avi -> " + out + "b_1.mp4 (already converted)"), std::string::npos) << again.output;
  auto report = ReportBySource(out + "report.jsonl");
  EXPECT_EQ(report[b].value("status").toString(), "skipped");
  EXPECT_EQ(report[b].value("reason").toString(), "already converted");
  EXPECT_EQ(report[b].value("output").toString().toStdString(), out + "b_1.mp4");
  EXPECT_EQ(report[c].value("status").toString(), "converted");
  EXPECT_FALSE(fs::exists(out + "a_1.mp4") || fs::exists(out + "b_2.mp4") || fs::exists(out + "c_1.mp4"));

  // A source changed since is converted again.
  fs::last_write_time(a, fs::file_time_type::clock::now());
  testing_support::WriteFile(a, testing_support::ReadFile(a));
  Result changed = run({a, b, c}, true);
  ASSERT_EQ(changed.exitCode, 0) << changed.output;
  EXPECT_EQ(converted(), (std::set<std::string>{a}));
  ASSERT_TRUE(fs::exists(out + "a_1.mp4"));

  // A damaged record: its lines are passed over, and the outputs under their
  // first names (a.mp4, c.mp4) are checked against the sources instead; b's
  // first name holds someone else's file, so b converts again.
  testing_support::WriteFile(out + ".norvale-manifest.jsonl", "{\"source\": garbage\n{\"source\":\"" + b + "\",");
  Result damaged = run({a, b, c}, true);
  ASSERT_EQ(damaged.exitCode, 0) << damaged.output;
  EXPECT_EQ(converted(), (std::set<std::string>{b}));
  EXPECT_NE(damaged.output.find("1 converted, 2 already converted"), std::string::npos) << damaged.output;
  // A missing record falls back the same way.
  fs::remove(out + ".norvale-manifest.jsonl");
  Result missing = run({a, c}, true);
  ASSERT_EQ(missing.exitCode, 0) << missing.output;
  EXPECT_EQ(converted(), std::set<std::string>{});

  // Without --resume every file converts again, as before.
  Result normal = run({a, b, c}, false);
  ASSERT_EQ(normal.exitCode, 0) << normal.output;
  EXPECT_EQ(converted(), (std::set<std::string>{a, b, c}));
  EXPECT_NE(normal.output.find("3 converted, 0 failed, 0 not queued"), std::string::npos) << normal.output;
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
  for (const char* option : {"--files-from LIST", "--null", "--shard K/N", "--resume", "--report FILE"})
    EXPECT_NE(help.output.find(option), std::string::npos) << option;
  Result version = Norvale({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.output.rfind("Norvale ", 0), 0u);
}

}  // namespace
