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
#include "engine/ConvertJob.h"
#include "engine/ConverterCommand.h"
#include "engine/ConverterOutput.h"
#include "engine/CopyDecision.h"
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

namespace {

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

std::string AbsolutePath(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  std::error_code ec;
  auto absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.string();
}

}  // namespace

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
