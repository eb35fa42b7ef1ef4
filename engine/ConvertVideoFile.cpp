// The conversion of one job, as steps: choose the output name, plan the
// command, run the converter on a temporary name while following its output,
// check the result, put it in place, report. A step that fails records why
// and the later steps do nothing but the report.
#include "core/CommandLine.h"
#include "core/Configuration.h"
#include "core/DebugLog.h"
#include "core/Messages.h"
#include "core/SysUtils.h"
#include "engine/ConversionPlan.h"
#include "engine/ConverterCommand.h"
#include "engine/ConverterOutput.h"
#include "engine/CopyDecision.h"
#include "engine/DownloadQueueThread.h"
#include "engine/JobStatus.h"
#include "engine/OutputCheck.h"
#include "engine/OutputFile.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#define CONVERT_LOG(format, ...)                                                                   \
  DebugLog(LOG_WORKER, "DownloadQueue::DownloadQueueThread::ConvertVideoFile: [%p (%4d)] " format, \
           static_cast<void*>(this), __LINE__ __VA_OPT__(, ) __VA_ARGS__)

namespace {

// ffmpeg ends cleanly on SIGTERM within this; anything still alive after it
// gets SIGKILL.
constexpr int kStopGraceMs = 500;
// Attempts to find another name when someone else took the chosen one while
// the converter ran.
constexpr int kCommitAttempts = 5;

// The converter's temporary output, removed on every path that does not put
// it in place (failures, stops, errors escaping the conversion).
struct TemporaryOutput {
  std::string path;
  bool committed = false;
  ~TemporaryOutput() {
    if (!committed) RemoveFileIfPresent(path);
  }
};

// Chunks read in one go before the worker looks at stop and stall again, so
// a converter that floods its pipe cannot keep a stop waiting.
constexpr int kChunksPerWake = 16;

std::string AbsolutePath(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  std::error_code ec;
  auto absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.string();
}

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
bool OutOfSpace(const std::string& path) {
  struct statvfs fs {};
  std::string folder = std::filesystem::path(path).parent_path().string();
  if (::statvfs(folder.empty() ? "." : folder.c_str(), &fs) != 0) return false;
  return fs.f_bavail == 0;
}

}  // namespace

// One job's state between the steps.
struct DownloadQueueThread::Job {
  // The failure that ends the job's chances: later steps do nothing.
  void fail(DownloadQueueThreadInfo& info, const std::string& why) {
    ok = false;
    info.locked_setErrorMessage(why);
  }

  bool ok = true;
  std::string source;  // absolute; empty for a source that is not a local file
  std::string exe, cmd, ext;
  std::string converter;    // the program found for exe; empty when none
  EngineSettings settings;  // saveTo already made usable
  std::string destination;
  std::optional<platform::MediaInfo> sourceInfo;
  DeviceTraits traits;
  ConversionPlan plan;
  std::vector<std::string> argv;
  bool copied = false;  // the streams are copied, not encoded
  TemporaryOutput temporary;
};

void DownloadQueueThread::ConvertVideoFile() {
  CONVERT_LOG("BEGIN");
  if (!threadInfo) {
    CONVERT_LOG("END - No threadinfo");
    return;
  }
  Job job;
  prepareJob(job);
  planConversion(job);
  runConversion(job);
  checkOutput(job);
  commitOutput(job);
  writeCommandFile(job);
  finishJob(job);
}

void DownloadQueueThread::prepareJob(Job& job) {
  DownloadQueueThreadInfo& info = *threadInfo;
  info.locked_setCurrAction("Initializing before checking site");
  std::string url = info.locked_getCurrentVideoFilename();
  bool isLocal = info.locked_isCurrVideoALocalFile();
  // Absolute, so the converter can never read a file name as an option or a
  // protocol ("-x.avi", "concat:…").
  job.source = isLocal ? AbsolutePath(url) : std::string();

  // A copy: a change in the settings dialog does not reach a running job.
  // SaveOriginal and SaveOriginalTo only matter for sources that are not
  // local files, and every job here is one (see writeCommandFile).
  job.settings = env.settings();
  job.settings.saveTo = UsableOutputFolder(job.settings.saveTo);

  info.locked_setProgress(true, 0, 0);
  info.locked_setCurrAction("Converting video file");
  info.locked_setStatusMsg("Converting");
  info.postToMainWindow(UM_UPDATE_STATUS);

  info.locked_getCurrentConvertOptions(job.exe, job.cmd, job.ext);
  job.converter = FindConverter(job.exe, ProgramFolder());
  CONVERT_LOG("cmd [%s]", job.converter.c_str());

  // Checked again here, not only when queued: the file may have been
  // replaced since, and a pipe would keep the converter waiting for ever.
  std::string inputProblem = isLocal ? InputProblem(job.source) : std::string();
  if (!inputProblem.empty()) {
    job.fail(info, inputProblem);
  } else {
    std::string nameError;
    if (!getDestinationName(job.source, job.ext, job.settings.saveTo, job.settings.overwrite, job.destination,
                            nameError))
      job.fail(info, nameError);
  }
  CONVERT_LOG("name: %s", job.destination.c_str());
  CONVERT_LOG("saved_filename: %s", job.source.c_str());
}

void DownloadQueueThread::planConversion(Job& job) {
  DownloadQueueThreadInfo& info = *threadInfo;
  if (job.ok && env.probe) {
    std::string why;
    job.sourceInfo = env.probe->probe(job.source, &why);
    if (!job.sourceInfo) CONVERT_LOG("could not probe the source: %s", why.c_str());
  }

  // The decisions about this source on this device; without a probe, what is
  // safe for any source.
  std::string traitsError;
  std::optional<DeviceTraits> traits = ParseDeviceTraits(info.locked_getCurrentTraits(), &traitsError);
  if (!traits) CONVERT_LOG("device traits not understood: %s", traitsError.c_str());
  job.traits = traits.value_or(DeviceTraits{});
  job.plan = MakeConversionPlan(job.sourceInfo ? &*job.sourceInfo : nullptr, job.traits);
  CONVERT_LOG("plan: filters [%s]", job.plan.videoFilters.c_str());
  if (!job.ok) return;

  CONVERT_LOG("Ready to convert");
  int swept = SweepStalePartFiles(std::filesystem::path(job.destination).parent_path().string());
  if (swept > 0) CONVERT_LOG("removed %d part files of ended Norvale processes", swept);
  job.temporary.path = TemporaryOutputName(job.destination);
  // A source that already fits the format is copied: nothing is lost, and
  // it takes a fraction of an encode's time.
  std::string whyEncoded;
  auto built = ConverterArguments(job.converter, job.cmd, job.sourceInfo ? &*job.sourceInfo : nullptr, job.traits,
                                  job.plan, job.source, job.temporary.path, &job.copied, &whyEncoded);
  if (job.copied)
    CONVERT_LOG("the source fits the format: its streams are copied");
  else if (!whyEncoded.empty())
    CONVERT_LOG("encoding: %s", whyEncoded.c_str());
  if (job.converter.empty() || !built) {
    CONVERT_LOG("%s", job.converter.empty() ? "converter not found" : "unbalanced quote in the command template");
    job.fail(info, "Could not run " + job.exe);
    return;
  }
  job.argv = std::move(*built);
  CONVERT_LOG("fullcmd: %s", ShellJoin(job.argv).c_str());
}

void DownloadQueueThread::runConversion(Job& job) {
  if (!job.ok) return;
  DownloadQueueThreadInfo& info = *threadInfo;
  ConverterRun run;
  if (stopRequested.load())
    run.outcome = RunOutcome::Stopped;
  else
    run = runConverter(job.argv, std::chrono::seconds(std::max(job.settings.stallSeconds, 1)));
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
        if (!run.writeFailure.empty() || OutOfSpace(job.temporary.path))
          job.fail(info, run.writeFailure.empty() ? "No space left on device" : run.writeFailure);
        else
          job.fail(info, FailureReason(run.firstError.empty() ? run.lastMessage : run.firstError, run.status,
                                       job.source, job.temporary.path, job.destination));
      } else if (!run.writeFailure.empty()) {
        // ffmpeg exits with 0 after a trailer it could not write.
        CONVERT_LOG("converter succeeded but said: %s", run.writeFailure.c_str());
        job.fail(info, run.writeFailure);
      }
      break;
  }
}

void DownloadQueueThread::checkOutput(Job& job) {
  if (!job.ok) return;
  std::string why = verifyOutput(job.temporary.path, job.sourceInfo, job.cmd);
  if (!why.empty()) {
    CONVERT_LOG("output rejected: %s", why.c_str());
    job.fail(*threadInfo, why);
  }
}

void DownloadQueueThread::commitOutput(Job& job) {
  DownloadQueueThreadInfo& info = *threadInfo;
  for (int attempt = 0; job.ok && !job.temporary.committed; ++attempt) {
    // Checked again just before the move: whatever happened meanwhile, the
    // source is never replaced.
    if (SameFile(job.destination, job.source)) {
      job.fail(info, "Input/Output names are the same");
      break;
    }
    std::string why;
    // A file this run wrote under the name since it was chosen is never
    // replaced, whatever the overwrite setting says.
    bool replace = job.settings.overwrite && !WrittenByThisRun(job.destination);
    CommitResult result = CommitOutput(job.temporary.path, job.destination, replace, &why);
    if (result == CommitResult::Committed) {
      job.temporary.committed = true;
      MarkWrittenByThisRun(job.destination);
    } else if (result == CommitResult::DestinationExists && attempt + 1 < kCommitAttempts) {
      // Another program created the name while the converter ran.
      CONVERT_LOG("%s appeared meanwhile, choosing again", job.destination.c_str());
      if (!getDestinationName(job.source, job.ext, job.settings.saveTo, false, job.destination, why))
        job.fail(info, why);
    } else {
      job.fail(info, "Could not save " + job.destination + ": " + why);
    }
  }
  // Gone before the job is reported as ended, not only when the job's state
  // goes away.
  if (!job.temporary.committed) RemoveFileIfPresent(job.temporary.path);
}

void DownloadQueueThread::writeCommandFile(Job& job) {
  // Moving or deleting the source applies only to sources that are not
  // local files; every job is a local file, and a source is never deleted.
  if (!job.ok || FileSizeOf(job.source) > 0) return;
  // Without a usable source the command line is the only record of what was
  // run; it is kept next to the output with the output's real name.
  auto shown = BuildConverterArguments(job.converter, job.cmd, job.source, job.destination, job.plan);
  std::string commandFile = job.destination + ".sh";
  bool replace = job.settings.overwrite && !WrittenByThisRun(commandFile);
  if (!shown || SameFile(commandFile, job.source)) return;
  if (WriteWholeFile(commandFile, ShellJoin(*shown) + "\n", replace))
    MarkWrittenByThisRun(commandFile);
  else
    CONVERT_LOG("command file %s not written (it exists and may not be replaced, or writing failed)",
                commandFile.c_str());
}

void DownloadQueueThread::finishJob(Job& job) {
  DownloadQueueThreadInfo& info = *threadInfo;
  if (job.ok) {
    info.locked_setSavedAsFilename(job.destination);
    info.locked_setProgress(false, 100, 100);
    info.locked_setCurrAction("Done converting");
    info.locked_setStatusMsg("Conversion done");
    info.postToMainWindow(UM_UPDATE_STATUS);
  }

  ++finishedCount;
  jobCounted = true;
  reservation.release();

  CONVERT_LOG("Set status message");
  if (job.ok) {
    info.locked_setStatusMsg(DoneStatus(job.copied, job.plan.subtitlesLeftOut));
  } else if (stopRequested.load()) {
    // The user (or the end of the program) asked for it: no error.
    info.locked_setStatusMsg("Stopped");
  } else {
    std::string why = info.locked_getErrorMessage();
    if (why.empty()) why = "Problem handling video";
    info.locked_setStatusMsg("Error: " + why);
  }
  info.postToMainWindow(UM_UPDATE_STATUS);

  CONVERT_LOG("Set thread done status");
  info.locked_setDone(true);

  CONVERT_LOG("Site check DONE");
  reportJobEnded();
}

DownloadQueueThread::ConverterRun DownloadQueueThread::runConverter(const std::vector<std::string>& argv,
                                                                    std::chrono::milliseconds stallLimit) {
  ConverterRun run;
  std::unique_ptr<platform::Process> process = env.processes->create();
  {
    std::lock_guard<std::mutex> lock(runningMutex);
    running = process.get();
  }
  // However this ends, requestStop never reaches a process that is gone.
  struct Forget {
    DownloadQueueThread* self;
    ~Forget() {
      std::lock_guard<std::mutex> lock(self->runningMutex);
      self->running = nullptr;
    }
  } forget{this};

  if (!process->start(argv, &run.startError)) {
    run.outcome = RunOutcome::NotStarted;
    return run;
  }

  std::vector<char> chunk(ConverterOutput::kChunkBufferSize);
  ConverterOutput output(
      this, [this](int64_t elapsed, int64_t duration) { threadInfo->locked_setProgress(false, elapsed, duration); });
  auto readChunks = [&](int limit) {
    int n;
    for (int i = 0; i < limit && (n = process->readOutput(chunk.data(), ConverterOutput::kChunkBufferSize - 1)) > 0;
         ++i)
      output.addChunk(chunk.data(), n);
  };
  auto lastOutput = std::chrono::steady_clock::now();
  for (;;) {
    // A stop asked for before this wait has already interrupted it.
    if (stopRequested.load()) {
      process->end(kStopGraceMs);
      run.outcome = RunOutcome::Stopped;
      break;
    }
    // ffmpeg prints its statistics at least twice a second while it works;
    // silence this long means it waits for something that will not come
    // (an input that never delivers, a hung device).
    auto silent = std::chrono::steady_clock::now() - lastOutput;
    if (silent >= stallLimit) {
      CONVERT_LOG("no output for %lld ms, ending the converter", static_cast<long long>(stallLimit.count()));
      process->end(kStopGraceMs);
      run.outcome = RunOutcome::Stalled;
      break;
    }
    auto left = std::chrono::ceil<std::chrono::milliseconds>(stallLimit - silent).count();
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
      lastOutput = std::chrono::steady_clock::now();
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

std::string DownloadQueueThread::verifyOutput(const std::string& path, const std::optional<platform::MediaInfo>& source,
                                              const std::string& cmd) {
  int64_t size = FileSizeOf(path);
  if (size < 0) return "The converter wrote no output file";
  if (size == 0) return "The converter wrote an empty file";
  if (!env.probe) {
    CONVERT_LOG("no media probe, %s taken on its size", path.c_str());
    return {};
  }
  std::string why;
  std::optional<platform::MediaInfo> output = env.probe->probe(path, &why);
  if (!output) {
    CONVERT_LOG("the output cannot be read back: %s", why.c_str());
    return "The converter wrote an incomplete file";
  }
  return CheckConvertedMedia(source ? &*source : nullptr, *output, cmd);
}
