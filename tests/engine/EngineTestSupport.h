#pragma once

#include "tests/support/TestSupport.h"

#include "engine/ConversionPlan.h"
#include "engine/DownloadQueue.h"
#include "engine/EngineEnv.h"
#include "engine/MyVideo.h"
#include "platform/MediaProbe.h"
#include "platform/fakes/FakeEventLoop.h"
#include "platform/fakes/FaultFileSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine_test {

// Device traits from their words, which a test expects to be understood.
inline DeviceTraits Traits(const std::string& words) {
  std::string error;
  auto traits = ParseDeviceTraits(words, &error);
  EXPECT_TRUE(traits) << error;
  return traits.value_or(DeviceTraits{});
}

// The stub converter and the engine host built with the suite. Jobs name
// the stub (kStubConverter); it is found in 3rdparty/ beside the test
// programs, at StubConverterPath().
inline constexpr char kStubConverter[] = "stub_converter";
std::string StubConverterPath();
std::string EngineHostPath();

// Writes a stub converter script (one command per line) into dir.
std::string WriteScript(const std::string& dir, const std::string& body);

// The template that runs the stub with a script: "<script> -i @INPUT@ @OUTPUT@".
std::string StubCommand(const std::string& script);

using testing_support::ProgramResult;
using testing_support::RunProgram;

// The system's ffprobe, as the window uses it.
std::shared_ptr<platform::MediaProbe> SystemProbe();

// Makes a short test clip (mpeg4 video 160x120, PCM audio) with ffmpeg.
void MakeClip(const std::string& path, int seconds = 1);
// "codec_name=…\nwidth=…\nheight=…" of the first video stream, from ffprobe.
std::string ProbeVideo(const std::string& path);

// Waits until the file system's clock has moved past path's last change, so
// that a run started afterwards counts the file as one from before it (a
// file changed in the very tick a run starts counts as the run's own).
void LetTheClockPass(const std::string& path);

// The real file system, on which every file looks an hour old to whoever
// looks at an open one: part files a killed run left behind.
class AgedFileSystem : public platform::FileSystemWrapper {
 public:
  AgedFileSystem() : FileSystemWrapper(platform::SystemFileSystem()) {}
  int statOpen(int fd, platform::FileStat* st) override {
    int e = target_.statOpen(fd, st);
    st->id.changeSeconds -= 3600;
    return e;
  }
};

// All regular files in a folder (names only, hidden ones included), sorted.
std::vector<std::string> FilesIn(const std::string& dir);

// Plays the main window's part for a queue driven by a FakeEventLoop: fires
// the dispatcher, delivers the workers' messages on this thread and, like
// the done handler, acknowledges finished jobs.
class MainWindowDouble {
 public:
  struct JobRecord {
    std::vector<int> progress;      // every UM_UPDATE_PROGRESS, in order
    std::vector<uint32_t> reports;  // the worker messages about this job, in order
    std::string finalStatus;        // the status when UM_QUEUE_DONE arrived
    int doneReports = 0;
  };

  // The workers check outputs with probe; without one (most stub tests,
  // whose outputs are plain text) only for being non-empty files. env gives
  // the queue fake processes or a fake clock; its settings and probe are
  // replaced by the double's own.
  MainWindowDouble(int maxThreads, const std::string& saveTo, bool overwrite = true,
                   std::shared_ptr<platform::MediaProbe> probe = nullptr, EngineEnv env = {});
  ~MainWindowDouble();

  // The settings the queue and its workers read from now on, as the
  // settings dialog would change them; tell the queue with
  // queue->settingsChanged() where the window would.
  void changeSettings(const std::function<void(EngineSettings&)>& change);

  MyVideo* addJob(const std::string& source, const std::string& exe, const std::string& cmd,
                  const std::string& ext = ".mp4");
  MyVideo* addStubJob(const std::string& source, const std::string& script, const std::string& ext = ".mp4");

  // Ticks the dispatcher and delivers messages until done() holds. False
  // when the limit passed first (the tests' guard against a hang).
  bool pumpUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60));
  bool runUntilAllDone(std::chrono::seconds limit = std::chrono::seconds(60));
  int finishedJobs() const;

  platform::FakeEventLoop loop;
  std::unique_ptr<DownloadQueue> queue;
  std::vector<std::unique_ptr<MyVideo>> jobs;
  std::map<int32_t, JobRecord> records;  // by job id
  std::vector<platform::Message> delivered;
  bool acknowledge = true;

 private:
  void receive(platform::Message& m);
  EngineSettings readSettings();
  int32_t nextId = 1;
  std::mutex settingsMutex_;
  EngineSettings settings_;  // guarded by settingsMutex_
};

}  // namespace engine_test
