#include "core/DebugLog.h"

#include "core/Configuration.h"
#include "platform/Clock.h"
#include "platform/Mutex.h"
#include "platform/SpecialFolders.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <filesystem>

namespace {

// Guards the log file: one line's open, write and close at a time, so lines
// from several threads never interleave. Constant-initialised, so it exists
// before any thread can log and nothing has to publish it.
platform::Mutex logLock;
bool initialised = false;

}  // namespace

void DebugLog(uint32_t level, const char* format, ...) {
  // Not Config(): the settings object itself traces while it is being built.
  Configuration* built = ConfigIfBuilt();
  if (!built) return;
  Configuration& config = *built;
  if ((config.prefs.debugMask.load(std::memory_order_relaxed) & level) == 0) return;

  char message[kDebugLogMessageMax + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);

  platform::LocalTime t = platform::GetClock().now();
  uint64_t tid = platform::CurrentThreadId();

  platform::MutexLock guard(logLock);
  // Opened and closed per line, unbuffered: every line has reached the
  // system when the call returns, even if Norvale crashes right after.
  FILE* f = std::fopen(config.prefs.debugLogFile.c_str(), "a");
  if (!f) return;
  std::setvbuf(f, nullptr, _IONBF, 0);
  std::fprintf(f, "%02d%02d%02d-%03d %04" PRIu64 ": %s\n", t.hour, t.minute, t.second, t.millisecond, tid, message);
  std::fclose(f);
}

void DebugLogInit() {
  if (initialised) return;
  Preferences& p = Config().prefs;
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path folder = fs::path(p.debugLogFile).parent_path();
  fs::create_directories(folder, ec);
  // Nowhere to log to yet: a log that was asked for and cannot be written
  // is said on standard error.
  if (ec && p.debugMask.load() != 0)
    std::fprintf(stderr, "norvale: the debug log folder %s cannot be made: %s\n", folder.c_str(), ec.message().c_str());
  if (p.debugMask.load() != 0 && p.debugRotateAtStart) {
    // The first failing step ends the rotation; a fresh log is made anyway,
    // and its first line says which step failed, on which file.
    std::string failed;
    [&] {
      if (!fs::exists(p.debugLogFile, ec)) return;
      if (fs::exists(p.debugLogFile2, ec) && !fs::remove(p.debugLogFile2, ec)) {
        failed = "removing " + p.debugLogFile2 + ": " + ec.message();
        return;
      }
      if (fs::exists(p.debugLogFile1, ec)) {
        fs::rename(p.debugLogFile1, p.debugLogFile2, ec);
        if (ec) {
          failed = "renaming " + p.debugLogFile1 + ": " + ec.message();
          return;
        }
      }
      fs::rename(p.debugLogFile, p.debugLogFile1, ec);
      if (ec) failed = "renaming " + p.debugLogFile + ": " + ec.message();
    }();
    if (FILE* f = std::fopen(p.debugLogFile.c_str(), "w")) std::fclose(f);
    if (!failed.empty()) DebugLog(LOG_GENERAL, "DebugLogInit: the old logs were not rotated: %s", failed.c_str());
  }
  initialised = true;
}
