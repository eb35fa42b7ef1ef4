#pragma once

// What the files of a job's conversion share (ConvertVideoFile.cpp and the
// files beside it): the job's state between the steps and the trace macro.
// For those files only.

#include "core/DebugLog.h"
#include "engine/ConversionPlan.h"
#include "engine/DownloadQueueThread.h"
#include "engine/Manifest.h"
#include "engine/OutputFile.h"
#include "engine/PassFolder.h"
#include "engine/PreviewStretch.h"
#include "engine/SizeLimit.h"

#include <optional>
#include <string>
#include <vector>

#define CONVERT_LOG(format, ...)                                                                   \
  DebugLog(LOG_WORKER, "DownloadQueue::DownloadQueueThread::ConvertVideoFile: [%p (%4d)] " format, \
           static_cast<void*>(this), __LINE__ __VA_OPT__(, ) __VA_ARGS__)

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
