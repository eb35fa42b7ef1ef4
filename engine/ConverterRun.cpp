// Running the converter for a job: one run followed until it ends, stops or
// stalls, and the reason in plain words when it fails.
#include "core/CommandLine.h"
#include "core/SysUtils.h"
#include "engine/ConvertJob.h"
#include "engine/ConverterOutput.h"
#include "engine/JobStatus.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace {

// ffmpeg ends cleanly on SIGTERM within this; anything still alive after it
// gets SIGKILL.
constexpr int kStopGraceMs = 500;

// Chunks read in one go before the worker looks at stop and stall again, so
// a converter that floods its pipe cannot keep a stop waiting.
constexpr int kChunksPerWake = 16;

// Why a converter failed, for the job's status: its last message, with the
// temporary name shown as the real one and without the input's name in front
// (the row already names the file).
std::string FailureReason(std::string message, const platform::ExitStatus& status, const std::string& source,
                          const std::string& temporary, const std::string& destination) {
  if (status.signaled) return "Converter ended by signal " + std::to_string(status.signal);
  if (message.empty()) return "Converter exited with code " + std::to_string(status.code);
  message = ReplaceAll(message, temporary, destination);
  // Profiles may name the paths as "file:<path>" so ffmpeg never takes them
  // for a protocol; its messages then carry that form.
  std::vector<std::string> prefixes;
  for (const std::string& path : {source, destination}) {
    if (path.empty()) continue;
    prefixes.push_back(path + ": ");
    prefixes.push_back("file:" + path + ": ");
  }
  for (const std::string& prefix : prefixes) {
    if (message.compare(0, prefix.size(), prefix) == 0) {
      message.erase(0, prefix.size());
      break;
    }
  }
  return ReadableReason(message);
}

// True when the file system that holds path (or would hold it) has no room
// left for this user: a failed converter then failed for that reason,
// whatever else it printed.
bool OutOfSpace(platform::FileSystem& files, const std::string& path) {
  uint64_t left = 0;
  std::string folder = std::filesystem::path(path).parent_path().string();
  return files.freeBytes(folder, &left) == 0 && left == 0;
}

}  // namespace

bool DownloadQueueThread::runPass(Job& job, const std::vector<std::string>& argv, double progressFrom,
                                  double progressShare) {
  DownloadQueueThreadInfo& info = *threadInfo;
  ConverterRun run;
  if (stopRequested.load())
    run.outcome = RunOutcome::Stopped;
  else
    run = runConverter(argv, std::chrono::seconds(std::max(job.settings.stallSeconds, 1)), job.passedFd, progressFrom,
                       progressShare);
  switch (run.outcome) {
    case RunOutcome::NotStarted:
      CONVERT_LOG("could not start: %s", run.startError.c_str());
      job.fail(info, "Could not run " + job.exe);
      break;
    case RunOutcome::Stopped:
      job.fail(info, "Stopped");
      break;
    case RunOutcome::Stalled:
      job.fail(info, "The converter stopped making progress");
      break;
    case RunOutcome::Lost:
      job.fail(info, "Lost track of the converter");
      break;
    case RunOutcome::Finished:
      if (run.status.signaled || !run.status.exited || run.status.code != 0) {
        CONVERT_LOG("converter failed: exited %d code %d signal %d", run.status.exited, run.status.code,
                    run.status.signal);
        // A full disk explains every other complaint of the converter.
        if (!run.writeFailure.empty() || OutOfSpace(*env.files, job.temporary.path()))
          job.fail(info, run.writeFailure.empty() ? "No space left on device" : run.writeFailure);
        else
          job.fail(info, FailureReason(ReplaceAll(run.firstError.empty() ? run.lastMessage : run.firstError,
                                                  job.temporary.converterPath(), job.temporary.path()),
                                       run.status, job.source, job.temporary.path(), job.destination));
      } else if (!run.writeFailure.empty()) {
        // ffmpeg exits with 0 after a trailer it could not write.
        CONVERT_LOG("converter succeeded but said: %s", run.writeFailure.c_str());
        job.fail(info, run.writeFailure);
      }
      break;
  }
  return job.ok;
}

DownloadQueueThread::ConverterRun DownloadQueueThread::runConverter(const std::vector<std::string>& argv,
                                                                    std::chrono::milliseconds stallLimit, int passedFd,
                                                                    double progressFrom, double progressShare) {
  ConverterRun run;
  std::unique_ptr<platform::Process> process = env.processes->create();
  if (passedFd >= 0) process->passDescriptor(passedFd);
  {
    platform::MutexLock lock(runningMutex);
    running = process.get();
  }
  // However this ends, requestStop never reaches a process that is gone.
  struct Forget {
    DownloadQueueThread* self;
    ~Forget() {
      platform::MutexLock lock(self->runningMutex);
      self->running = nullptr;
    }
  } forget{this};

  if (!process->start(argv, &run.startError)) {
    run.outcome = RunOutcome::NotStarted;
    return run;
  }

  std::vector<char> chunk(ConverterOutput::kChunkBufferSize);
  // Passes share one bar: each fills its own stretch of it.
  ConverterOutput output(this, [this, progressFrom, progressShare](int64_t elapsed, int64_t duration) {
    if (progressFrom == 0 && progressShare == 1)
      threadInfo->locked_setProgress(false, elapsed, duration);
    else
      threadInfo->locked_setProgress(
          false, static_cast<int64_t>(duration * progressFrom + static_cast<double>(elapsed) * progressShare),
          duration);
  });
  auto readChunks = [&](int limit) {
    int n;
    for (int i = 0; i < limit && (n = process->readOutput(chunk.data(), ConverterOutput::kChunkBufferSize - 1)) > 0;
         ++i)
      output.addChunk(chunk.data(), n);
  };
  auto lastHeadway = std::chrono::steady_clock::now();
  uint64_t headway = output.headway();
  for (;;) {
    // A stop asked for before this wait has already interrupted it.
    if (stopRequested.load()) {
      process->end(kStopGraceMs);
      run.outcome = RunOutcome::Stopped;
      break;
    }
    // ffmpeg prints its statistics at least twice a second while it works;
    // silence this long, or the same statistics over and over, means it
    // waits for something that will not come (an input that never delivers,
    // a hung device, a huge sparse file it reads without finding a frame).
    auto stuck = std::chrono::steady_clock::now() - lastHeadway;
    if (stuck >= stallLimit) {
      CONVERT_LOG("no headway for %lld ms, ending the converter", static_cast<long long>(stallLimit.count()));
      process->end(kStopGraceMs);
      run.outcome = RunOutcome::Stalled;
      break;
    }
    auto left = std::chrono::ceil<std::chrono::milliseconds>(stallLimit - stuck).count();
    platform::Process::WaitResult wait = process->waitForEvent(static_cast<int>(std::min<int64_t>(left, INT32_MAX)));
    if (wait == platform::Process::WaitResult::Failed) {
      process->end(0);
      run.outcome = RunOutcome::Lost;
      break;
    }
    if (wait == platform::Process::WaitResult::Exited) {
      readChunks(INT32_MAX);  // what it wrote last
      break;
    }
    if (wait == platform::Process::WaitResult::Output) {
      readChunks(kChunksPerWake);
      if (output.headway() != headway) {
        headway = output.headway();
        lastHeadway = std::chrono::steady_clock::now();
      }
    }
  }
  output.finish();
  threadInfo->locked_setConverterLines(output.recentLines());
  run.lastMessage = output.lastMessage();
  run.firstError = output.firstError();
  run.writeFailure = output.writeFailure();
  run.status = process->exitStatus();
  return run;
}
