/*
 * Helpers for the engine tests: paths of the stub converter and engine host, numbered stub
 * scripts, ffmpeg clips and probes, sorted folder listings, a wait for the file clock, and
 * MainWindowDouble. The double owns a FakeEventLoop and the DownloadQueue built on it, and hands
 * the queue its settings through a copy guarded by a mutex. On the test's own thread it fires the
 * dispatcher timer, delivers worker messages and files each report under the job id of the posting
 * slot. It marks jobs done and, unless acknowledge is off, acknowledges them as the window's done
 * handler would.
 */
#include "tests/engine/EngineTestSupport.h"

#include "core/CommandLine.h"
#include "core/Messages.h"
#include "platform/FfprobeMediaProbe.h"
#include "platform/Process.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <thread>

namespace engine_test {

std::string StubConverterPath() { return NORVALE_STUB_CONVERTER; }
std::string EngineHostPath() { return NORVALE_ENGINE_HOST; }

std::string WriteScript(const std::string& dir, const std::string& body) {
  // The counter is process-wide, so scripts written into one folder get distinct names
  // (script-1.txt, script-2.txt, …) and never overwrite each other.
  static int counter = 0;
  return testing_support::WriteFile(dir + "script-" + std::to_string(++counter) + ".txt", body);
}

// The script path is shell-quoted so a temp folder with spaces survives; @INPUT@ and @OUTPUT@ stay
// in the template.
std::string StubCommand(const std::string& script) { return ShellQuote(script) + " -i @INPUT@ @OUTPUT@"; }

void MakeClip(const std::string& path, int seconds) {
  std::string d = std::to_string(seconds);
  ProgramResult r = RunProgram({"ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-f", "lavfi", "-i",
                                "testsrc=size=160x120:rate=15:duration=" + d, "-f", "lavfi", "-i",
                                "sine=frequency=440:duration=" + d, "-c:v", "mpeg4", "-c:a", "pcm_s16le", path});
  ASSERT_EQ(r.exitCode, 0) << r.output;
}

std::string ProbeVideo(const std::string& path) {
  ProgramResult r = RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                "stream=codec_name,width,height", "-of", "default=nw=1", path});
  // On failure the error text is returned, so a comparison with the expected fields shows
  // ffprobe's complaint.
  return r.exitCode == 0 ? r.output : "ffprobe failed: " + r.output;
}

std::shared_ptr<platform::MediaProbe> SystemProbe() {
  return std::make_shared<platform::FfprobeMediaProbe>(platform::FindProgram("ffprobe"));
}

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void LetTheClockPass(const std::string& path) {
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
  for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       std::chrono::steady_clock::now() < deadline;) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    // Returns once the coarse real-time clock is strictly past the file's change time: with ctime
    // 100.5 s, a reading of 100.5 keeps waiting and 100.6 returns.
    if (now.tv_sec > st.st_ctim.tv_sec || (now.tv_sec == st.st_ctim.tv_sec && now.tv_nsec > st.st_ctim.tv_nsec)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  FAIL() << "the clock did not pass " << path;
}

MainWindowDouble::MainWindowDouble(int maxThreads, const std::string& saveTo, bool overwrite,
                                   std::shared_ptr<platform::MediaProbe> probe, EngineEnv env) {
  settings_.maxThreads = maxThreads;
  settings_.saveTo = saveTo;
  settings_.overwrite = overwrite;
  // The finished counter is static and shared by every double, so each new double starts it from
  // zero.
  DownloadQueueThread::finishedCount.store(0);
  // Workers read settings from their own threads, so readSettings hands out a copy taken under the
  // mutex.
  env.settings = [this] { return readSettings(); };
  env.probe = std::move(probe);
  queue = std::make_unique<DownloadQueue>(loop, std::move(env));
  // The receiver is set once the queue exists, because receive looks up slots through it.
  loop.setReceiver([this](platform::Message& m) { receive(m); });
}

void MainWindowDouble::changeSettings(const std::function<void(EngineSettings&)>& change) {
  std::lock_guard<std::mutex> lock(settingsMutex_);
  change(settings_);
}

EngineSettings MainWindowDouble::readSettings() {
  std::lock_guard<std::mutex> lock(settingsMutex_);
  return settings_;
}

MainWindowDouble::~MainWindowDouble() {
  // Workers first: they still point at the job records.
  queue.reset();
}

MyVideo* MainWindowDouble::addJob(const std::string& source, const std::string& exe, const std::string& cmd,
                                  const std::string& ext) {
  auto job = std::make_unique<MyVideo>();
  // Ids count up from 1 in the order jobs are added, so the first job added has id 1.
  job->id = nextId++;
  job->url = source;
  job->exe = exe;
  job->cmd = cmd;
  job->ext = ext;
  job->isLocalFile = true;
  jobs.push_back(std::move(job));
  queue->addSite(jobs.back().get());
  return jobs.back().get();
}

MyVideo* MainWindowDouble::addStubJob(const std::string& source, const std::string& script, const std::string& ext) {
  return addJob(source, kStubConverter, StubCommand(script), ext);
}

bool MainWindowDouble::pumpUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Firing before delivering lets the messages posted by this tick be handled in the same round;
    // a limit of zero still makes exactly one round.
    loop.fireTimers();
    loop.deliverAll();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

int MainWindowDouble::finishedJobs() const {
  int n = 0;
  for (const auto& job : jobs) n += job->done ? 1 : 0;
  return n;
}

bool MainWindowDouble::runUntilAllDone(std::chrono::seconds limit) {
  return pumpUntil([this] { return finishedJobs() == static_cast<int>(jobs.size()); }, limit);
}

void MainWindowDouble::receive(platform::Message& m) {
  delivered.push_back(m);
  // Other messages are kept only in delivered.
  if (m.msg != UM_UPDATE_STATUS && m.msg != UM_UPDATE_PROGRESS && m.msg != UM_UPDATE_SIZE && m.msg != UM_QUEUE_DONE) {
    return;
  }
  ASSERT_GE(m.wParam, 0);
  ASSERT_LT(m.wParam, DownloadQueue::kMaxWorkers);
  // wParam is the slot number; the job id is read from that worker's info at delivery time.
  DownloadQueueThreadInfo* info = queue->threadInfoAt(m.wParam);
  ASSERT_NE(info, nullptr);
  int32_t id = info->locked_getSiteID();
  JobRecord& record = records[id];
  record.reports.push_back(m.msg);
  if (m.msg == UM_UPDATE_PROGRESS) record.progress.push_back(m.lParam);
  if (m.msg == UM_QUEUE_DONE) {
    record.finalStatus = info->locked_getStatusMsg();
    ++record.doneReports;
    for (auto& job : jobs) {
      if (job->id == id) job->done = true;
    }
    // With acknowledge off the worker keeps its finished job and is not handed a new one.
    if (acknowledge) info->locked_cleanupAllocatedData();
  }
}

}  // namespace engine_test
