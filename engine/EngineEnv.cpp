#include "engine/EngineEnv.h"

#include "core/Configuration.h"
#include "core/DebugLog.h"
#include "engine/ConverterCommand.h"
#include "engine/Manifest.h"
#include "platform/FfprobeMediaProbe.h"
#include "platform/ProbeServerMediaProbe.h"

#include <time.h>

namespace {

// Norvale's own probe helper, which serves many requests per start, is ours:
// it is looked for beside the program (a build) and in libexec (an install),
// never on PATH. Without it, ffprobe, which comes with ffmpeg, so it is looked
// for where the converter is.
std::shared_ptr<platform::MediaProbe> SystemMediaProbe() {
  const std::string folder = ProgramFolder();
  for (const char* place : {"norvale-probe", "../libexec/norvale/norvale-probe"}) {
    std::string helper = folder.empty() ? std::string() : platform::FindProgram(folder + place);
    if (!helper.empty()) return std::make_shared<platform::ProbeServerMediaProbe>(helper);
  }
  std::string ffprobe = FindConverter("ffprobe", folder);
  if (ffprobe.empty()) {
    DebugLog(LOG_GENERAL, "SystemMediaProbe: ffprobe not found, outputs are only checked for being non-empty");
    return nullptr;
  }
  return std::make_shared<platform::FfprobeMediaProbe>(ffprobe);
}

}  // namespace

EngineSettings ReadEngineSettings() {
  PrefsLockScope prefs(__FILE_NAME__, __LINE__);
  const Preferences& p = Config().prefs;
  EngineSettings s;
  s.maxThreads = p.MaxThreads;
  s.saveTo = p.SaveTo;
  s.overwrite = p.OverwriteOutputFile;
  s.stallSeconds = p.ConverterStallSeconds;
  s.resume = p.ResumeFinished;
  return s;
}

EngineEnv EngineEnv::resolved() const {
  EngineEnv env = *this;
  if (!env.processes) env.processes = &platform::GetProcessFactory();
  if (!env.clock) env.clock = &platform::GetClock();
  if (!env.settings) env.settings = ReadEngineSettings;
  if (!env.files) env.files = &platform::SystemFileSystem();
  if (!env.manifests) env.manifests = std::make_shared<OutputManifests>();
  if (env.runStartSeconds == 0 && env.runStartNanoseconds == 0) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    env.runStartSeconds = now.tv_sec;
    env.runStartNanoseconds = now.tv_nsec;
  }
  return env;
}

EngineEnv SystemEngineEnv() {
  EngineEnv env;
  env.probe = SystemMediaProbe();
  return env.resolved();
}
