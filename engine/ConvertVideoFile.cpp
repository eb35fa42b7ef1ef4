// The conversion of one job: choose the output name, run the converter on a
// temporary name, follow its output, and put the result in place only when
// the converter succeeded.
#include "core/CommandLine.h"
#include "core/Configuration.h"
#include "core/DebugLog.h"
#include "core/Messages.h"
#include "core/SysUtils.h"
#include "engine/ConverterCommand.h"
#include "engine/ConverterOutput.h"
#include "engine/DownloadQueueThread.h"
#include "engine/OutputFile.h"

#include <filesystem>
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
  {
    PrefsReadScope prefs;
    saveTo = Config().prefs.SaveTo;
    overwrite = Config().prefs.OverwriteOutputFile;
  }
  AddTrailingBackslash(saveTo);

  info.locked_setProgress(true, 0, 0);
  info.locked_setCurrAction("Converting video file");
  setStatus("Converting");

  std::string exe;
  std::string cmd;
  std::string ext;
  info.locked_getCurrentConvertOptions(exe, cmd, ext);
  std::string converter = FindConverter(exe, ProgramFolder());
  CONVERT_LOG("cmd [%s]", converter.c_str());

  std::string destination;
  std::string nameError;
  ok = getDestinationName(source, ext, saveTo, overwrite, destination, nameError);
  if (!ok) info.locked_setErrorMessage(nameError);
  CONVERT_LOG("name: %s", destination.c_str());
  CONVERT_LOG("saved_filename: %s", source.c_str());

  TemporaryOutput temporary;
  std::vector<std::string> argv;
  if (ok) {
    CONVERT_LOG("Ready to convert");
    temporary.path = TemporaryOutputName(destination);
    auto built = BuildConverterArguments(converter, cmd, source, temporary.path);
    if (converter.empty() || !built) {
      CONVERT_LOG("%s", converter.empty() ? "converter not found" : "unbalanced quote in the command template");
      fail("Could not run " + exe);
    } else {
      argv = std::move(*built);
      CONVERT_LOG("fullcmd: %s", ShellJoin(argv).c_str());
    }
  }

  if (ok) {
    std::string startError;
    std::string lastMessage;
    platform::ExitStatus status;
    RunOutcome outcome =
        stopRequested.load() ? RunOutcome::Stopped : runConverter(argv, startError, lastMessage, status);
    switch (outcome) {
      case RunOutcome::NotStarted:
        CONVERT_LOG("could not start: %s", startError.c_str());
        fail("Could not run " + exe);
        break;
      case RunOutcome::Stopped:
        fail("Stopped");
        break;
      case RunOutcome::Lost:
        fail("Lost track of the converter");
        break;
      case RunOutcome::Finished:
        if (status.signaled || !status.exited || status.code != 0) {
          CONVERT_LOG("converter failed: exited %d code %d signal %d", status.exited, status.code, status.signal);
          fail(FailureReason(lastMessage, status, source, temporary.path, destination));
        }
        break;
    }
  }

  if (ok && FileSizeOf(temporary.path) < 0) fail("The converter wrote no output file");

  for (int attempt = 0; ok && !temporary.committed; ++attempt) {
    // Checked again just before the move: whatever happened meanwhile, the
    // source is never replaced.
    if (SameFile(destination, source)) {
      fail("Input/Output names are the same");
      break;
    }
    std::string why;
    CommitResult result = CommitOutput(temporary.path, destination, overwrite, &why);
    if (result == CommitResult::Committed) {
      temporary.committed = true;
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
      auto shown = BuildConverterArguments(converter, cmd, source, destination);
      std::string commandFile = destination + ".sh";
      if (shown && !SameFile(commandFile, source)) WriteWholeFile(commandFile, ShellJoin(*shown) + "\n");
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
    info.locked_setStatusMsg("Done");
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

DownloadQueueThread::RunOutcome DownloadQueueThread::runConverter(const std::vector<std::string>& argv,
                                                                  std::string& startError, std::string& lastMessage,
                                                                  platform::ExitStatus& status) {
  std::unique_ptr<platform::Process> process = platform::GetProcessFactory().create();
  if (!process->start(argv, &startError)) return RunOutcome::NotStarted;

  std::vector<char> chunk(ConverterOutput::kChunkBufferSize);
  ConverterOutput output(
      this, [this](int64_t elapsed, int64_t duration) { threadInfo->locked_setProgress(false, elapsed, duration); });
  RunOutcome outcome = RunOutcome::Finished;
  for (;;) {
    platform::Process::WaitResult wait = process->waitForExit(kPollMs);
    if (wait == platform::Process::WaitResult::Failed) {
      process->end(0);
      outcome = RunOutcome::Lost;
      break;
    }
    int n;
    while ((n = process->readOutput(chunk.data(), ConverterOutput::kChunkBufferSize - 1)) > 0) {
      output.addChunk(chunk.data(), n);
    }
    if (wait == platform::Process::WaitResult::Exited) break;
    if (stopRequested.load()) {
      process->end(kStopGraceMs);
      outcome = RunOutcome::Stopped;
      break;
    }
  }
  output.finish();
  lastMessage = output.lastMessage();
  status = process->exitStatus();
  return outcome;
}
