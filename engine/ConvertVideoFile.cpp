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
#include "engine/Manifest.h"
#include "engine/OutputCheck.h"
#include "engine/OutputFile.h"
#include "engine/PassFolder.h"
#include "engine/PreviewStretch.h"
#include "engine/SizeLimit.h"
#include "engine/SourceCheck.h"

#include <algorithm>
#include <cctype>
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

// The muxer ffmpeg would pick for a file name ending in ext, for a converter
// that writes into an open file whose name ("/dev/fd/N") says nothing. Empty
// when not known here: the converter then gets the part file's name.
std::string MuxerForExtension(std::string ext) {
  if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const std::pair<const char*, const char*> kMuxers[] = {
      {"mp4", "mp4"}, {"m4v", "mp4"},  {"mov", "mov"},   {"mkv", "matroska"}, {"mka", "matroska"}, {"webm", "webm"},
      {"avi", "avi"}, {"3gp", "3gp"},  {"3g2", "3g2"},   {"mp3", "mp3"},      {"m4a", "ipod"},     {"ogg", "ogg"},
      {"ogv", "ogg"}, {"oga", "ogg"},  {"opus", "opus"}, {"flv", "flv"},      {"wmv", "asf"},      {"asf", "asf"},
      {"wma", "asf"}, {"mpg", "mpeg"}, {"mpeg", "mpeg"}, {"vob", "vob"},      {"ts", "mpegts"},    {"m2ts", "mpegts"},
      {"wav", "wav"}, {"aac", "adts"}, {"flac", "flac"}, {"ac3", "ac3"},
  };
  for (const auto& [extension, muxer] : kMuxers)
    if (ext == extension) return muxer;
  return {};
}

bool IsFfmpeg(const std::string& converter) {
  std::string name = std::filesystem::path(converter).filename().string();
  return name.rfind("ffmpeg", 0) == 0;
}

// Makes ffmpeg write into the open part file: it cannot tell the container
// from "/dev/fd/N", so it is named ("-f", unless the command names one), and
// the file exists already, so it may be replaced ("-y"). False when the
// container is not known here.
bool NameTheContainer(std::vector<std::string>& argv, const std::string& outputArgument, const std::string& ext) {
  auto output = std::find(argv.begin(), argv.end(), outputArgument);
  if (output == argv.end()) return false;
  bool named = output - argv.begin() >= 2 && *(output - 2) == "-f";
  if (!named) {
    std::string muxer = MuxerForExtension(ext);
    if (muxer.empty()) return false;
    output = argv.insert(output, {"-f", muxer}) + 2;
  }
  if (std::find(argv.begin(), output, "-y") == output) argv.insert(argv.begin() + 1, "-y");
  return true;
}

// How argv names the output written to path: as "file:<path>" (the
// profiles' way, so ffmpeg never reads a name as a protocol) or bare.
std::string OutputArgumentIn(const std::vector<std::string>& argv, const std::string& path) {
  if (std::find(argv.begin(), argv.end(), "file:" + path) != argv.end()) return "file:" + path;
  return path;
}

// The longest key-frame interval of the sources a preview copies from
// (x264's default is 250 frames: 10 s at 25 fps).
constexpr double kKeyFrameSlackSeconds = 10;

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
bool OutOfSpace(platform::FileSystem& files, const std::string& path) {
  uint64_t left = 0;
  std::string folder = std::filesystem::path(path).parent_path().string();
  return files.freeBytes(folder, &left) == 0 && left == 0;
}

}  // namespace

// One job's state between the steps.
struct DownloadQueueThread::Job {
  explicit Job(platform::FileSystem& files) : passes(files), temporary(files) {}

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
  std::optional<platform::MediaInfo> sourceInfo;   // for a preview, as long as its stretch
  std::optional<platform::MediaInfo> wholeSource;  // a preview's source as it is
  DeviceTraits traits;
  ConversionPlan plan;
  std::vector<std::string> argv;
  std::string outputArgument;  // where argv names the output
  bool copied = false;         // the streams are copied, not encoded
  // A size limit: how the job meets it, and the encode's arguments for when
  // a copy turns out too large after all.
  std::optional<SizePlan> sizePlan;
  std::vector<std::string> encodeArgv;
  bool shrunk = false;  // encoded once more after an output over the limit
  // The first pass's statistics, when the limit is met in two passes.
  PassFolder passes;
  // A preview: how long, and (once the source's length is known) which
  // stretch of it.
  double previewSeconds = 0;
  PreviewStretch stretch;
  // --resume: the output of an earlier run is in place (destination names
  // it); nothing is converted.
  bool alreadyConverted = false;
  ManifestEntry record;        // --resume: the source and choices, as recorded
  bool sourceChanged = false;  // --resume: the record has it as it was before a change
  std::optional<double> outputSeconds;
  // Where the converter writes, removed on every path that does not put it
  // in place (failures, stops, errors escaping the conversion).
  PartFile temporary;
  int passedFd = -1;  // the part file's descriptor, when the converter gets it
};

void DownloadQueueThread::ConvertVideoFile() {
  CONVERT_LOG("BEGIN");
  if (!threadInfo) {
    CONVERT_LOG("END - No threadinfo");
    return;
  }
  Job job(*env.files);
  prepareJob(job);
  planConversion(job);
  runConversion(job);
  checkOutput(job);
  commitOutput(job);
  keepCommandWhenSourceGone(job);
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
  // local files, and every job here is one (see keepCommandWhenSourceGone).
  job.settings = env.settings();
  std::string ownFolder;
  info.locked_getCurrentPreview(job.previewSeconds, ownFolder);
  if (!ownFolder.empty()) job.settings.saveTo = ownFolder;
  job.settings.saveTo = UsableOutputFolder(job.settings.saveTo);
  // A preview is never taken for the converted file, nor recorded as one.
  if (job.previewSeconds > 0) job.settings.resume = false;

  info.locked_setProgress(true, 0, 0);
  info.locked_setCurrAction("Converting video file");
  info.locked_setStatusMsg("Converting");
  info.postToMainWindow(UM_UPDATE_STATUS);

  info.locked_getCurrentConvertOptions(job.exe, job.cmd, job.ext);
  std::string traitsError;
  std::optional<DeviceTraits> traits = ParseDeviceTraits(info.locked_getCurrentTraits(), &traitsError);
  if (!traits) CONVERT_LOG("device traits not understood: %s", traitsError.c_str());
  job.traits = traits.value_or(DeviceTraits{});
  job.converter = FindConverter(job.exe, ProgramFolder());
  CONVERT_LOG("cmd [%s]", job.converter.c_str());

  // Checked again here, not only when queued: the file may have been
  // replaced since, and a pipe would keep the converter waiting for ever.
  std::string inputProblem = isLocal ? InputProblem(job.source) : std::string();
  if (!inputProblem.empty()) {
    job.fail(info, inputProblem);
  } else if (job.settings.resume && findRecordedOutput(job)) {
    CONVERT_LOG("already converted, recorded as %s", job.destination.c_str());
  } else {
    std::string nameError;
    if (!chooseDestination(namingSource(job), job.ext, job.settings.saveTo, job.settings.overwrite, job.destination,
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
    // A huge or slow file (a network share, a sparse disk image) may take
    // long to read: the row says so, and a stop ends the probe at once.
    platform::ProbeWatch watch;
    watch.cancelled = &stopRequested;
    bool slow = false;
    watch.onSlow = [&info, &slow] {
      slow = true;
      info.locked_setStatusMsg("Reading the file\u2026");
      info.postToMainWindow(UM_UPDATE_STATUS);
    };
    job.sourceInfo = env.probe->probe(job.source, &why, watch);
    // The window weighs each file's share of the work by its length.
    if (job.sourceInfo && job.sourceInfo->duration) info.locked_setSourceSeconds(*job.sourceInfo->duration);
    if (stopRequested.load()) {
      job.fail(info, "Stopped");
      return;
    }
    if (slow) {
      info.locked_setStatusMsg("Converting");
      info.postToMainWindow(UM_UPDATE_STATUS);
    }
    if (!job.sourceInfo) CONVERT_LOG("could not probe the source: %s", why.c_str());
    // What the probe already rejected never starts a converter.
    std::string problem = SourceProblem(job.sourceInfo, why, FileSizeOf(job.source));
    if (!problem.empty()) job.fail(info, problem);
    if (job.ok && job.settings.resume && !job.sourceChanged) findUnrecordedOutput(job);
  }

  // The decisions about this source on this device; without a probe, what is
  // safe for any source.
  if (job.ok && job.previewSeconds > 0) cutStretch(job);
  if (job.ok && job.traits.maxBytes > 0) planForSize(job);
  job.plan =
      MakeConversionPlan(job.sourceInfo ? &*job.sourceInfo : nullptr, job.sizePlan ? job.sizePlan->traits : job.traits);
  CONVERT_LOG("plan: filters [%s]", job.plan.videoFilters.c_str());
  if (!job.ok) return;

  CONVERT_LOG("Ready to convert");
  int swept = SweepStalePartFiles(*env.files, std::filesystem::path(job.destination).parent_path().string());
  if (swept > 0) CONVERT_LOG("removed %d part files of ended Norvale processes", swept);
  std::string partError;
  if (!job.temporary.create(job.destination, &partError)) {
    CONVERT_LOG("could not create the part file: %s", partError.c_str());
    job.fail(info, "Could not save " + job.destination + ": " + partError);
    return;
  }
  // A source that already fits the format is copied: nothing is lost, and
  // it takes a fraction of an encode's time.
  std::string whyEncoded;
  // Under a size limit only a source that is itself small enough is copied.
  // (A preview's stretch holds its share of the file.)
  double sourceBytes = static_cast<double>(FileSizeOf(job.source));
  if (job.wholeSource && job.wholeSource->duration && *job.wholeSource->duration > 0)
    sourceBytes *= job.stretch.length / *job.wholeSource->duration;
  const bool mayCopy = !job.sizePlan || sourceBytes <= StreamBudget(job.traits.maxBytes, 0, "", 0, false);
  auto build = [&](const std::string& output, bool copy) {
    bool copied = false;
    auto argv = ConverterArguments(job.converter, job.cmd, copy && job.sourceInfo ? &*job.sourceInfo : nullptr,
                                   job.traits, job.plan, job.source, output, &copied, &whyEncoded);
    if (copy) job.copied = copied;
    return argv;
  };
  // The converter writes into the part file Norvale opened, whatever
  // happens to its name meanwhile; by name only when the container cannot
  // be told to it otherwise.
  const std::string& named = job.temporary.converterPath();
  auto built = build(named, mayCopy);
  if (built && IsFfmpeg(job.converter) && !NameTheContainer(*built, "file:" + named, job.ext) &&
      !NameTheContainer(*built, named, job.ext))
    built = build(job.temporary.path(), mayCopy);
  else if (built)
    job.passedFd = job.temporary.fd();
  const std::string written = job.passedFd >= 0 ? named : job.temporary.path();
  if (built) job.outputArgument = OutputArgumentIn(*built, written);
  if (built && job.sizePlan) {
    auto encode = build(written, false);
    if (encode && job.passedFd >= 0 && IsFfmpeg(job.converter)) NameTheContainer(*encode, job.outputArgument, job.ext);
    job.encodeArgv = encode.value_or(std::vector<std::string>{});
  }
  if (built) CutInput(*built, job.stretch);
  // A copy starts at the key frame before the stretch: its output may run
  // longer by up to a key-frame interval.
  if (built && job.copied && job.wholeSource && !job.stretch.whole)
    job.sourceInfo = AsStretch(*job.wholeSource, job.stretch, kKeyFrameSlackSeconds);
  if (!job.encodeArgv.empty()) CutInput(job.encodeArgv, job.stretch);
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
  if (job.sizePlan && job.sizePlan->kind == SizePlan::Kind::Sized && !job.copied)
    runSizedPasses(job);
  else
    runPass(job, job.argv, 0, 1);
}

void DownloadQueueThread::runSizedPasses(Job& job) {
  const SizePlan& plan = *job.sizePlan;
  CONVERT_LOG("size limit %lld: video %lld bit/s, audio %lld bit/s%s, picture %dx%d at %.3f fps, %s",
              static_cast<long long>(job.traits.maxBytes), static_cast<long long>(plan.videoBitRate),
              static_cast<long long>(plan.audioBitRate), plan.monoAudio ? " mono" : "", plan.pictureWidth,
              plan.pictureHeight, plan.frameRate, plan.twoPass ? "two passes" : "one pass");
  if (!plan.twoPass) {
    runPass(job, SizedArguments(job.encodeArgv, job.outputArgument, plan, 0, {}), 0, 1);
    return;
  }
  // A second try after an output over the limit reuses the first pass: the
  // picture's statistics do not depend on the rate.
  if (job.passes.path().empty()) {
    std::string why;
    if (!job.passes.create(&why)) {
      job.fail(*threadInfo, "Could not make a folder for the first pass: " + why);
      return;
    }
    std::vector<std::string> first =
        SizedArguments(job.encodeArgv, job.outputArgument, plan, 1, job.passes.logPrefix());
    CONVERT_LOG("first pass: %s", ShellJoin(first).c_str());
    if (!runPass(job, first, 0, kFirstPassShare)) return;
  }
  std::vector<std::string> second = SizedArguments(job.encodeArgv, job.outputArgument, plan, 2, job.passes.logPrefix());
  CONVERT_LOG("second pass: %s", ShellJoin(second).c_str());
  runPass(job, second, kFirstPassShare, 1 - kFirstPassShare);
}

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

void DownloadQueueThread::checkOutput(Job& job) {
  if (!job.ok) return;
  std::string why = probeOutputProblem(job.temporary.path(), job.sourceInfo, job.cmd, &job.outputSeconds);
  const int64_t limit = job.traits.maxBytes;
  const int64_t size = FileSizeOf(job.temporary.path());
  if (why.empty() && limit > 0 && size > limit && !job.shrunk && job.sizePlan && job.sourceInfo &&
      job.sourceInfo->duration) {
    // Over by a little: once more, with the picture's rate cut by the
    // overshoot. A copy that came out larger than its source is encoded.
    job.shrunk = true;
    const TemplateOptions format = ReadTemplateOptions(job.encodeArgv);
    std::optional<SizePlan> smaller =
        ShrunkPlan(*job.sizePlan, job.copied, size, *job.sourceInfo->duration, format, job.sourceInfo->firstVideo());
    CONVERT_LOG("%lld bytes, over the limit of %lld: %s", static_cast<long long>(size), static_cast<long long>(limit),
                smaller ? "encoding once more" : "too far over to try again");
    if (smaller) {
      job.sizePlan = smaller;
      job.copied = false;
      runSizedPasses(job);
      if (!job.ok) return;
      why = probeOutputProblem(job.temporary.path(), job.sourceInfo, job.cmd, &job.outputSeconds);
    }
  }
  if (why.empty() && limit > 0 && FileSizeOf(job.temporary.path()) > limit)
    why = OverLimitReason(FileSizeOf(job.temporary.path()), limit);
  if (!why.empty()) {
    CONVERT_LOG("output rejected: %s", why.c_str());
    job.fail(*threadInfo, why);
  }
}

std::string DownloadQueueThread::namingSource(const Job& job) {
  return job.previewSeconds > 0 ? PreviewNamingSource(job.source) : job.source;
}

void DownloadQueueThread::cutStretch(Job& job) {
  const std::optional<double> seconds = job.sourceInfo ? job.sourceInfo->duration : std::nullopt;
  if (!seconds || *seconds <= 0) {
    job.fail(*threadInfo, "The file does not say how long it is, so no stretch of it can be previewed");
    return;
  }
  job.stretch = StretchOf(*seconds, job.previewSeconds);
  if (job.stretch.whole) return;
  CONVERT_LOG("preview of %.3f s from %.3f s", job.stretch.length, job.stretch.start);
  // The limit the whole file would get, by the stretch's share of it, so the
  // preview shows the whole file's quality.
  job.traits.maxBytes = StretchLimit(job.traits.maxBytes, job.stretch, *seconds);
  job.wholeSource = job.sourceInfo;
  job.sourceInfo = AsStretch(*job.sourceInfo, job.stretch);
}

void DownloadQueueThread::planForSize(Job& job) {
  const std::optional<double> seconds = job.sourceInfo ? job.sourceInfo->duration : std::nullopt;
  if (!seconds || *seconds <= 0) {
    job.fail(*threadInfo, "The file does not say how long it is, so it cannot be fitted under a size limit");
    return;
  }
  const TemplateOptions format = ReadTemplateOptions(SplitArguments(job.cmd).value_or(std::vector<std::string>{}));
  if (std::string why = SizeLimitNotApplicable(format, job.traits); !why.empty()) {
    job.fail(*threadInfo, why);
    return;
  }
  job.sizePlan = PlanForSize(*seconds, &*job.sourceInfo, format, job.traits);
  if (job.sizePlan->kind == SizePlan::Kind::Refused) job.fail(*threadInfo, job.sizePlan->refusal);
}

void DownloadQueueThread::commitOutput(Job& job) {
  DownloadQueueThreadInfo& info = *threadInfo;
  for (int attempt = 0; job.ok && !job.temporary.committed(); ++attempt) {
    std::string why;
    CommitResult result = CommitResult::DestinationExists;
    // Checked again just before the move: whatever happened meanwhile, the
    // source is never replaced.
    if (!SameFile(job.destination, job.source)) {
      platform::Status committed = job.temporary.commit(job.destination, replaceable ? &*replaceable : nullptr);
      result = ResultOf(committed);
      why = committed.message();
    }
    if (result == CommitResult::Committed) break;
    if (result == CommitResult::DestinationExists && attempt + 1 < kCommitAttempts) {
      // Another program created the name while the converter ran, or
      // replaced the file that was to be overwritten: a new name, never
      // theirs (with overwrite on, perhaps another file from before).
      CONVERT_LOG("%s appeared meanwhile, choosing again", job.destination.c_str());
      if (!chooseDestination(namingSource(job), job.ext, job.settings.saveTo, job.settings.overwrite, job.destination,
                              why))
        job.fail(info, why);
    } else {
      job.fail(info, "Could not save " + job.destination + ": " + why);
    }
  }
  // Gone before the job is reported as ended, not only when the job's state
  // goes away.
  if (!job.temporary.committed()) {
    job.temporary.discard();
    return;
  }
  if (job.settings.resume) recordOutput(job);
}

bool DownloadQueueThread::findRecordedOutput(Job& job) {
  if (job.source.empty()) return false;
  // A limit makes another file of the same source; without one the key is
  // as earlier runs recorded it.
  job.record = ManifestKey(
      *env.files, job.source, job.exe,
      job.traits.maxBytes > 0 ? job.cmd + " max-size=" + std::to_string(job.traits.maxBytes) : job.cmd, job.ext);
  auto found = env.manifests->findFinished(*env.files, job.settings.saveTo, job.record, &job.sourceChanged);
  if (!found) return false;
  job.destination = job.settings.saveTo + found->output;
  job.alreadyConverted = true;
  job.ok = false;  // the later steps have nothing to do
  return true;
}

void DownloadQueueThread::findUnrecordedOutput(Job& job) {
  // No record of this source (a first run, or a record lost or damaged; a
  // source recorded in another state changed since and converts again):
  // the name an earlier run would have given its output, when that file is
  // from before this run and checks out against the source as a finished
  // conversion would. A later "_1" cannot be told from another source's
  // output without the record, so only the first name is looked at.
  std::string expected = firstDestinationName(job.source, job.ext, job.settings.saveTo);
  platform::FileStat there;
  if (env.files->stat(expected, false, &there) != 0 || !there.regular || !ChangedBeforeRunStart(there.id) ||
      SameFile(expected, job.source))
    return;
  if (!probeOutputProblem(expected, job.sourceInfo, job.cmd, &job.outputSeconds).empty()) return;
  if (job.traits.maxBytes > 0 && FileSizeOf(expected) > job.traits.maxBytes) return;
  CONVERT_LOG("already converted as %s, not recorded", expected.c_str());
  job.destination = expected;
  job.alreadyConverted = true;
  job.ok = false;
  // Recorded now, so the next run need not read it again.
  recordOutput(job);
}

void DownloadQueueThread::recordOutput(Job& job) {
  if (job.record.source.empty()) return;
  ManifestEntry entry = job.record;
  entry.output = std::filesystem::path(job.destination).filename().string();
  entry.outputSize = FileSizeOf(job.destination);
  entry.outputSeconds = job.outputSeconds;
  if (int e = env.manifests->record(*env.files, job.settings.saveTo, entry))
    CONVERT_LOG("%s not recorded: %s", job.destination.c_str(),
                std::error_code(e, std::generic_category()).message().c_str());
}

void DownloadQueueThread::keepCommandWhenSourceGone(Job& job) {
  // Moving or deleting the source applies only to sources that are not
  // local files; every job is a local file, and a source is never deleted.
  if (!job.ok || FileSizeOf(job.source) > 0) return;
  // Without a usable source the command line is the only record of what was
  // run; it is kept next to the output with the output's real name.
  auto shown = BuildConverterArguments(job.converter, job.cmd, job.source, job.destination, job.plan);
  std::string commandFile = job.destination + ".sh";
  if (!shown || SameFile(commandFile, job.source)) return;
  // Replaced only under the rule for outputs: a file that was there before
  // this run began, and only with overwrite on.
  std::optional<platform::FileIdentity> old;
  platform::FileStat there;
  if (job.settings.overwrite && env.files->stat(commandFile, false, &there) == 0 && there.regular &&
      ChangedBeforeRunStart(there.id))
    old = there.id;
  platform::Status written = WriteWholeFile(*env.files, commandFile, ShellJoin(*shown) + "\n", old ? &*old : nullptr);
  if (!written.ok()) CONVERT_LOG("command file %s not written: %s", commandFile.c_str(), written.message().c_str());
}

void DownloadQueueThread::finishJob(Job& job) {
  DownloadQueueThreadInfo& info = *threadInfo;
  if (job.ok || job.alreadyConverted) {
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
  if (job.alreadyConverted) {
    info.locked_setStatusMsg(kAlreadyConvertedStatus);
  } else if (job.ok) {
    info.locked_setStatusMsg(job.copied && !job.stretch.whole ? std::string(kCopiedStretchStatus)
                                                              : DoneStatus(job.copied, job.plan.subtitlesLeftOut));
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

std::string DownloadQueueThread::probeOutputProblem(const std::string& path,
                                                    const std::optional<platform::MediaInfo>& source,
                                                    const std::string& cmd, std::optional<double>* seconds) {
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
  if (seconds) *seconds = output->duration;
  return OutputProblem(source ? &*source : nullptr, *output, cmd);
}
