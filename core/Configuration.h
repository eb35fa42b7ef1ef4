#pragma once

#include "core/SettingDefaults.h"
#include "platform/Mutex.h"
#include "platform/RecursiveLock.h"
#include "platform/ThreadAnnotations.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

// Conversions at once until the user chooses: the processor cores this
// process may run on, kept to 1..10 (one encode keeps about one core busy).
int32_t DefaultMaxThreads();

// The user's settings. The debug-log fields come first and are never stored;
// the others are stored under their own names in the settings file.
struct Preferences {
  std::atomic<uint32_t> debugMask{0};  // read by every thread without a lock
  bool debugRotateAtStart = true;
  std::string debugLogFile;   // <data>/Norvale/log.txt
  std::string debugLogFile1;  // the previous run's log
  std::string debugLogFile2;  // the run before that
  std::string debugLogFolder;

  std::string SaveTo;  // output folder, ends in "/"
  std::string OutputManufacturer;
  std::string OutputDevice;
  std::string OutputFormat;
  std::string OutputAudioCodec;
  std::string OutputKbps;
  std::string OutputVideoCodec;
  std::string OutputResolution;
  std::string OutputAspectRatio;
  std::string OutputSizeLimit;  // "25 MB"; empty for none
  std::string SaveOriginalTo;   // folder for kept copies of the sources
  bool SaveOriginal = false;
  int32_t ConvertTo = -1;
  int32_t MaxThreads = DefaultMaxThreads();  // 1..10
  bool OverwriteOutputFile = kOverwriteOutputFileByDefault;
  int32_t DownloadVideoQuality = 4;
  bool AcceptedDisclaimer = false;
  bool SuggestPlayerMP4 = true;
  bool SuggestPlayer3GP = true;
  bool SuggestPlayerFLV = true;
  int32_t UpdateCheckLast = 0;
  int32_t UpdateCheckInterval = 86400;
  // A converter that makes no headway for this long (prints nothing, or the
  // same statistics over and over) is ended and its job fails.
  int32_t ConverterStallSeconds = 300;
  // The headless --resume, for one run: never stored.
  bool ResumeFinished = false;
  // The main window as the user left it. A width of 0 means never placed:
  // the window then opens at its default size in the middle of the screen.
  int32_t WindowX = 0;
  int32_t WindowY = 0;
  int32_t WindowWidth = 0;
  int32_t WindowHeight = 0;
  bool AdvancedOptionsShown = true;
  std::string AddFilesFolder;  // where the file dialog was last left
};

// The one settings object of the process (see Config()), with the lock that
// guards the fields worker threads read.
//
// Threads: the window's thread (or the headless mode's main thread) loads,
// changes and saves the preferences; workers only read SaveTo,
// OverwriteOutputFile, ConverterStallSeconds and MaxThreads. Those reads, and
// every write, happen under prefsUpdateLock_ (PrefsLockScope), so a worker
// never sees half of a change. The owning thread reads without the lock: no
// other thread writes. debugMask is atomic and never needs the lock.
class Configuration {
 public:
  Configuration();
  Configuration(const Configuration&) = delete;
  Configuration& operator=(const Configuration&) = delete;

  // Re-entrant; waits in 500 ms slices so a long wait shows the holder in the
  // trace. Always returns true.
  bool Prefs_Lock(const char* file, int line) ACQUIRE(prefsUpdateLock_);
  bool Prefs_Unlock(const char* file, int line) RELEASE(prefsUpdateLock_);

  // Fills the stored fields from the settings file, then applies the folder
  // defaults. Never reports an error: a missing file leaves the defaults, a
  // value of the wrong type is skipped.
  void LoadFromRegistry();
  // Writes every stored field (atomically and durably: a failure or a power
  // cut leaves the old file as it was). False when the file could not be
  // written; the fields in memory are kept either way.
  bool SaveToRegistry();
  // What to tell the user after SaveToRegistry failed: where, why, and that
  // the settings hold until Norvale is closed.
  std::string NotSavedText() const;

  // Every text shown to the user passes through here (one place to translate).
  static std::string GetText(const char* identifier, const std::string& defaultText);

  // $XDG_CONFIG_HOME/Tarnwick/Norvale.conf, read afresh on each call.
  static std::string SettingsPath();

  // Who holds the lock: "No-one" or "file:line, thread: id".
  std::string prefsLockedBy() const;

  // Writes, and reads off the owning thread: GUARDED_BY(prefsUpdateLock_).
  Preferences prefs;
  std::string newVersionCaption;
  std::string newVersionText;

 private:
  friend class PrefsLockScope;  // names the lock in its contract

  platform::RecursiveLock prefsUpdateLock_;
  std::string lastSaveError_;  // the settings store's words; owning thread only
  mutable platform::Mutex lockedByMutex_;
  std::string prefsLockedBy_ GUARDED_BY(lockedByMutex_) = "No-one";
};

// The folder a job writes into for a SaveTo value: always absolute and ending
// in "/". An empty value means the default output folder (Videos, else
// Documents, else home); a relative one is taken inside the home folder, never
// the working directory, which for a program started from a desktop is
// anything.
std::string UsableOutputFolder(const std::string& saveTo);

// The process's settings object, built on first use (start-up uses it first).
Configuration& Config();
// The same once it is fully built, else nullptr (for the trace, which the
// settings object's own constructor already uses).
Configuration* ConfigIfBuilt();

// Holds the preferences lock until the end of the scope, however the scope
// is left (a return, an exception), so no path forgets the release:
//   PrefsLockScope prefsLock(__FILE_NAME__, __LINE__);
class SCOPED_CAPABILITY PrefsLockScope {
 public:
  PrefsLockScope(const char* file, int line) ACQUIRE(Config().prefsUpdateLock_)
      : PrefsLockScope(Config(), file, line) {}
  PrefsLockScope(Configuration& config, const char* file, int line) ACQUIRE(config.prefsUpdateLock_)
      : config_(config), file_(file), line_(line) {
    config_.Prefs_Lock(file_, line_);
  }
  ~PrefsLockScope() RELEASE() { config_.Prefs_Unlock(file_, line_); }
  PrefsLockScope(const PrefsLockScope&) = delete;
  PrefsLockScope& operator=(const PrefsLockScope&) = delete;

 private:
  Configuration& config_;
  const char* file_;
  int line_;
};
