// The conversion of one job: choose the output name, run the converter on a
// temporary name, follow its output, and put the result in place only when
// the converter succeeded.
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
#include <filesystem>
#include <optional>
#include <vector>

#define CONVERT_LOG(format, ...)                                                                   \
  DebugLog(LOG_WORKER, "DownloadQueue::DownloadQueueThread::ConvertVideoFile: [%p (%4d)] " format, \
           static_cast<void*>(this), __LINE__ __VA_OPT__(, ) __VA_ARGS__)

namespace {

constexpr int kPollMs = 100;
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

// The preferences lock for one short read, released however the read ends.
class PrefsReadScope {
 public:
  PrefsReadScope() { PREFS_LOCK(); }
  ~PrefsReadScope() { PREFS_UNLOCK(); }
  PrefsReadScope(const PrefsReadScope&) = delete;
  PrefsReadScope& operator=(const PrefsReadScope&) = delete;
};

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

void DownloadQueueThread::ConvertVideoFile() {
  CONVERT_LOG("BEGIN");
  if (!threadInfo) {
    CONVERT_LOG("END - No threadinfo");
    return;
  }
  DownloadQueueThreadInfo& info = *threadInfo;
  info.locked_setCurrAction("Initializing before checking site");
  bool ok = true;
  auto fail = [&](const std::string& why) {
    ok = false;
    info.locked_setErrorMessage(why);
  };
  auto setStatus = [&](const std::string& text) {
    info.locked_setStatusMsg(text);
    info.postToMainWindow(UM_UPDATE_STATUS);
  };

  std::string url = info.locked_getCurrentVideoFilename();
  bool isLocal = info.locked_isCurrVideoALocalFile();
  // Absolute, so the converter can never read a file name as an option or a
  // protocol ("-x.avi", "concat:…").
  std::string source = isLocal ? AbsolutePath(url) : std::string();

  // Copies: a change in the settings dialog does not reach a running job.
  // SaveOriginal and SaveOriginalTo only matter for sources that are not
  // local files, and every job here is one (see below).
  std::string saveTo;
  bool overwrite = false;
  int stallSeconds = 0;
  {
    PrefsReadScope prefs;
    saveTo = Config().prefs.SaveTo;
    overwrite = Config().prefs.OverwriteOutputFile;
    stallSeconds = Config().prefs.ConverterStallSeconds;
  }
  saveTo = UsableOutputFolder(saveTo);

  info.locked_setProgress(true, 0, 0);
  info.locked_setCurrAction("Converting video file");
  setStatus("Converting");

  std::string exe;
  std::string cmd;
  std::string ext;
  info.locked_getCurrentConvertOptions(exe, cmd, ext);
  std::string converter = FindConverter(exe, ProgramFolder());
  CONVERT_LOG("cmd [%s]", converter.c_str());

  // Checked again here, not only when queued: the file may have been
  // replaced since, and a pipe would keep the converter waiting for ever.
  std::string destination;
  std::string inputProblem = isLocal ? InputProblem(source) : std::string();
  if (!inputProblem.empty()) {
    fail(inputProblem);
  } else {
    std::string nameError;
    ok = getDestinationName(source, ext, saveTo, overwrite, destination, nameError);
    if (!ok) info.locked_setErrorMessage(nameError);
  }
  CONVERT_LOG("name: %s", destination.c_str());
  CONVERT_LOG("saved_filename: %s", source.c_str());

  std::optional<platform::MediaInfo> sourceInfo;
  if (ok && probe) {
    std::string why;
    sourceInfo = probe->probe(source, &why);
    if (!sourceInfo) CONVERT_LOG("could not probe the source: %s", why.c_str());
  }

  // The decisions about this source on this device; without a probe, what is
  // safe for any source.
  std::string traitsError;
  std::optional<DeviceTraits> traits = ParseDeviceTraits(info.locked_getCurrentTraits(), &traitsError);
  if (!traits) {
    CONVERT_LOG("device traits not understood: %s", traitsError.c_str());
    traits = DeviceTraits{};
  }
  ConversionPlan plan = MakeConversionPlan(sourceInfo ? &*sourceInfo : nullptr, *traits);
  CONVERT_LOG("plan: filters [%s]", plan.videoFilters.c_str());

  TemporaryOutput temporary;
  std::vector<std::string> argv;
  bool copied = false;
  if (ok) {
    CONVERT_LOG("Ready to convert");
    int swept = SweepStalePartFiles(std::filesystem::path(destination).parent_path().string());
    if (swept > 0) CONVERT_LOG("removed %d part files of ended Norvale processes", swept);
    temporary.path = TemporaryOutputName(destination);
    auto built = BuildConverterArguments(converter, cmd, source, temporary.path, plan);
    // A source that already fits the format is copied: nothing is lost, and
    // it takes a fraction of an encode's time.
    auto split = sourceInfo ? SplitArguments(cmd) : std::nullopt;
    if (built && split && !converter.empty()) {
      std::string whyNot;
      if (auto copy = CopyArguments(*sourceInfo, *split, *traits, source, temporary.path, &whyNot)) {
        copy->insert(copy->begin(), converter);
        built = std::move(copy);
        copied = true;
        CONVERT_LOG("the source fits the format: its streams are copied");
      } else {
        CONVERT_LOG("encoding: %s", whyNot.c_str());
      }
    }
    if (converter.empty() || !built) {
      CONVERT_LOG("%s", converter.empty() ? "converter not found" : "unbalanced quote in the command template");
      fail("Could not run " + exe);
    } else {
      argv = std::move(*built);
      CONVERT_LOG("fullcmd: %s", ShellJoin(argv).c_str());
    }
  }

  if (ok) {
    ConverterRun run;
    if (stopRequested.load())
      run.outcome = RunOutcome::Stopped;
    else
      run = runConverter(argv, std::chrono::seconds(std::max(stallSeconds, 1)));
    switch (run.outcome) {
      case RunOutcome::NotStarted:
        CONVERT_LOG("could not start: %s", run.startError.c_str());
        fail("Could not run " + exe);
        break;
      case RunOutcome::Stopped:
        fail("Stopped");
        break;
      case RunOutcome::Stalled:
        fail("The converter stopped making progress");
        break;
      case RunOutcome::Lost:
        fail("Lost track of the converter");
        break;
      case RunOutcome::Finished:
        if (run.status.signaled || !run.status.exited || run.status.code != 0) {
          CONVERT_LOG("converter failed: exited %d code %d signal %d", run.status.exited, run.status.code,
                      run.status.signal);
          // A full disk explains every other complaint of the converter.
          if (!run.writeFailure.empty() || OutOfSpace(temporary.path))
            fail(run.writeFailure.empty() ? "No space left on device" : run.writeFailure);
          else
            fail(FailureReason(run.firstError.empty() ? run.lastMessage : run.firstError, run.status, source,
                               temporary.path, destination));
        } else if (!run.writeFailure.empty()) {
          // ffmpeg exits with 0 after a trailer it could not write.
          CONVERT_LOG("converter succeeded but said: %s", run.writeFailure.c_str());
          fail(run.writeFailure);
        }
        break;
    }
  }

  if (ok) {
    std::string why = verifyOutput(temporary.path, sourceInfo, cmd);
    if (!why.empty()) {
      CONVERT_LOG("output rejected: %s", why.c_str());
      fail(why);
    }
  }

  for (int attempt = 0; ok && !temporary.committed; ++attempt) {
    // Checked again just before the move: whatever happened meanwhile, the
    // source is never replaced.
    if (SameFile(destination, source)) {
      fail("Input/Output names are the same");
      break;
    }
    std::string why;
    // A file this run wrote under the name since it was chosen is never
    // replaced, whatever the overwrite setting says.
    bool replace = overwrite && !WrittenByThisRun(destination);
    CommitResult result = CommitOutput(temporary.path, destination, replace, &why);
    if (result == CommitResult::Committed) {
      temporary.committed = true;
      MarkWrittenByThisRun(destination);
    } else if (result == CommitResult::DestinationExists && attempt + 1 < kCommitAttempts) {
      // Another program created the name while the converter ran.
      CONVERT_LOG("%s appeared meanwhile, choosing again", destination.c_str());
      if (!getDestinationName(source, ext, saveTo, false, destination, why)) fail(why);
    } else {
      fail("Could not save " + destination + ": " + why);
    }
  }

  // Gone before the job is reported as ended, not only when this returns.
  if (!temporary.committed) RemoveFileIfPresent(temporary.path);

  if (ok) {
    // Moving or deleting the source applies only to sources that are not
    // local files; every job is a local file, and a source is never deleted.
    if (FileSizeOf(source) <= 0) {
      // Without a usable source the command line is the only record of what
      // was run; it is kept next to the output with the output's real name.
      auto shown = BuildConverterArguments(converter, cmd, source, destination, plan);
      std::string commandFile = destination + ".sh";
      bool replace = overwrite && !WrittenByThisRun(commandFile);
      if (shown && !SameFile(commandFile, source)) {
        if (WriteWholeFile(commandFile, ShellJoin(*shown) + "\n", replace))
          MarkWrittenByThisRun(commandFile);
        else
          CONVERT_LOG("command file %s not written (it exists and may not be replaced, or writing failed)",
                      commandFile.c_str());
      }
    }
    info.locked_setSavedAsFilename(destination);
    info.locked_setProgress(false, 100, 100);
    info.locked_setCurrAction("Done converting");
    setStatus("Conversion done");
  }

  ++finishedCount;
  jobCounted = true;
  reservation.release();

  CONVERT_LOG("Set status message");
  if (ok) {
    info.locked_setStatusMsg(DoneStatus(copied, plan.subtitlesLeftOut));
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
  info.postToMainWindow(UM_QUEUE_DONE);
}

DownloadQueueThread::ConverterRun DownloadQueueThread::runConverter(const std::vector<std::string>& argv,
                                                                    std::chrono::milliseconds stallLimit) {
  ConverterRun run;
  std::unique_ptr<platform::Process> process = platform::GetProcessFactory().create();
  if (!process->start(argv, &run.startError)) {
    run.outcome = RunOutcome::NotStarted;
    return run;
  }

  std::vector<char> chunk(ConverterOutput::kChunkBufferSize);
  ConverterOutput output(
      this, [this](int64_t elapsed, int64_t duration) { threadInfo->locked_setProgress(false, elapsed, duration); });
  auto lastOutput = std::chrono::steady_clock::now();
  for (;;) {
    platform::Process::WaitResult wait = process->waitForExit(kPollMs);
    if (wait == platform::Process::WaitResult::Failed) {
      process->end(0);
      run.outcome = RunOutcome::Lost;
      break;
    }
    int n;
    while ((n = process->readOutput(chunk.data(), ConverterOutput::kChunkBufferSize - 1)) > 0) {
      output.addChunk(chunk.data(), n);
      lastOutput = std::chrono::steady_clock::now();
    }
    if (wait == platform::Process::WaitResult::Exited) break;
    if (stopRequested.load()) {
      process->end(kStopGraceMs);
      run.outcome = RunOutcome::Stopped;
      break;
    }
    // ffmpeg prints its statistics at least twice a second while it works;
    // silence this long means it waits for something that will not come
    // (an input that never delivers, a hung device).
    if (std::chrono::steady_clock::now() - lastOutput > stallLimit) {
      CONVERT_LOG("no output for %lld ms, ending the converter", static_cast<long long>(stallLimit.count()));
      process->end(kStopGraceMs);
      run.outcome = RunOutcome::Stalled;
      break;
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
  if (!probe) {
    CONVERT_LOG("no media probe, %s taken on its size", path.c_str());
    return {};
  }
  std::string why;
  std::optional<platform::MediaInfo> output = probe->probe(path, &why);
  if (!output) {
    CONVERT_LOG("the output cannot be read back: %s", why.c_str());
    return "The converter wrote an incomplete file";
  }
  return CheckConvertedMedia(source ? &*source : nullptr, *output, cmd);
}
