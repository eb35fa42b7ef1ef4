#include "core/Configuration.h"

#include "core/DebugLog.h"
#include "core/SysUtils.h"
#include "core/Translate.h"
#include "platform/Clock.h"
#include "platform/SettingsStore.h"
#include "platform/SpecialFolders.h"

#include <pwd.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

int32_t DefaultMaxThreads() {
  // The cores this process is allowed (a container or taskset may allow
  // fewer than the machine has); all online ones when that cannot be told.
  int cores = 0;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) cores = CPU_COUNT(&allowed);
  if (cores <= 0) cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores, 1, 10);
}

namespace {

std::atomic<Configuration*> built{nullptr};

// Result numbers of the wait as the trace shows them: 0 got the lock, 258
// waited a slice in vain. The trace line keeps its "WaitForSingleObject
// returned" wording and these numbers on purpose, so existing log readers
// and greps keep working.
constexpr long kWaitObject0 = 0;
constexpr long kWaitTimeout = 258;

// Bounds of ConverterStallSeconds (see LoadFromRegistry).
constexpr int32_t kMinStallSeconds = 10;
constexpr int32_t kMaxStallSeconds = 86400;

// $HOME as the user folders use it, else the password database's entry.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[4096];
  if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/')
    return found->pw_dir;
  return "/";
}

std::string CurrentFolder() {
  char buffer[4096];
  if (::getcwd(buffer, sizeof buffer)) return buffer;
  return ".";
}

// One stored value: its name and how it is read from and written to the
// record. Text values and integer values are told apart by the store.
struct Field {
  const char* name;
  std::string Preferences::*text = nullptr;
  int32_t Preferences::*number = nullptr;
  bool Preferences::*flag = nullptr;
};

// In the order they are loaded and saved.
const std::vector<Field>& Fields() {
  static const std::vector<Field> fields = {
      {"SaveTo", &Preferences::SaveTo},
      {"OutputManufacturer", &Preferences::OutputManufacturer},
      {"OutputDevice", &Preferences::OutputDevice},
      {"OutputFormat", &Preferences::OutputFormat},
      {"OutputAudioCodec", &Preferences::OutputAudioCodec},
      {"OutputKbps", &Preferences::OutputKbps},
      {"OutputVideoCodec", &Preferences::OutputVideoCodec},
      {"OutputResolution", &Preferences::OutputResolution},
      {"OutputAspectRatio", &Preferences::OutputAspectRatio},
      {"OutputSizeLimit", &Preferences::OutputSizeLimit},
      {"SaveOriginalTo", &Preferences::SaveOriginalTo},
      {"SaveOriginal", nullptr, nullptr, &Preferences::SaveOriginal},
      {"ConvertTo", nullptr, &Preferences::ConvertTo},
      {"MaxThreads", nullptr, &Preferences::MaxThreads},
      {"OverwriteOutputFile", nullptr, nullptr, &Preferences::OverwriteOutputFile},
      {"DownloadVideoQuality", nullptr, &Preferences::DownloadVideoQuality},
      {"AcceptedDisclaimer", nullptr, nullptr, &Preferences::AcceptedDisclaimer},
      {"SuggestPlayerFLV", nullptr, nullptr, &Preferences::SuggestPlayerFLV},
      {"SuggestPlayerMP4", nullptr, nullptr, &Preferences::SuggestPlayerMP4},
      {"SuggestPlayer3GP", nullptr, nullptr, &Preferences::SuggestPlayer3GP},
      {"UpdateCheckLast", nullptr, &Preferences::UpdateCheckLast},
      {"UpdateCheckInterval", nullptr, &Preferences::UpdateCheckInterval},
      {"ConverterStallSeconds", nullptr, &Preferences::ConverterStallSeconds},
      {"WindowX", nullptr, &Preferences::WindowX},
      {"WindowY", nullptr, &Preferences::WindowY},
      {"WindowWidth", nullptr, &Preferences::WindowWidth},
      {"WindowHeight", nullptr, &Preferences::WindowHeight},
      {"AdvancedOptionsShown", nullptr, nullptr, &Preferences::AdvancedOptionsShown},
      {"AddFilesFolder", &Preferences::AddFilesFolder},
  };
  return fields;
}

}  // namespace

Configuration& Config() {
  static Configuration instance;
  built.store(&instance, std::memory_order_release);
  return instance;
}

Configuration* ConfigIfBuilt() { return built.load(std::memory_order_acquire); }

Configuration::Configuration() {
  std::string base;
  if (!GetSpecialFolder(6, base)) {
    base = CurrentFolder();
    AddTrailingBackslash(base);
  }
  prefs.debugLogFile = base + "Norvale/log.txt";
  prefs.debugLogFile1 = base + "Norvale/log.1.txt";
  prefs.debugLogFile2 = base + "Norvale/log.2.txt";
  prefs.debugLogFolder = base + "Norvale/";
  if (prefs.debugMask.load() != 0) ShowDebugMessage("Debug log is written to:\n%s", prefs.debugLogFolder.c_str());
  DebugLog(LOG_GENERAL, "Configuration::Configuration: Create prefsUpdateLock mutex");
  // prefsUpdateLock_ is a plain member that cannot fail to be created, so
  // there is no "could not create the lock" path.
}

bool Configuration::Prefs_Lock(const char* file, int line) {
  DebugLog(LOG_PREFS_LOCK, "Configuration::Prefs_Lock: BEGIN Lock [%p] (%s:%d) Locked by [%s]",
           static_cast<void*>(&prefsUpdateLock_), file, line, prefsLockedBy().c_str());
  for (;;) {
    bool got = prefsUpdateLock_.tryLockFor(std::chrono::milliseconds(500));
    DebugLog(
        LOG_PREFS_LOCK, "Configuration::Prefs_Lock: Lock [%p] (%s:%d) WaitForSingleObject returned %ld. Locked by [%s]",
        static_cast<void*>(&prefsUpdateLock_), file, line, got ? kWaitObject0 : kWaitTimeout, prefsLockedBy().c_str());
    if (got) break;
  }
  {
    platform::MutexLock g(lockedByMutex_);
    prefsLockedBy_ =
        std::string(file) + ":" + std::to_string(line) + ", thread: " + std::to_string(platform::CurrentThreadId());
  }
  DebugLog(LOG_PREFS_LOCK, "Configuration::Prefs_Lock: END Lock [%p] (%s:%d)", static_cast<void*>(&prefsUpdateLock_),
           file, line);
  return true;
}

bool Configuration::Prefs_Unlock(const char* file, int line) {
  DebugLog(LOG_PREFS_UNLOCK, "Configuration::Prefs_Unlock: BEGIN Lock [%p] (%s:%d)",
           static_cast<void*>(&prefsUpdateLock_), file, line);
  if (!prefsUpdateLock_.unlock())
    DebugLog(LOG_PREFS_UNLOCK, "Configuration::Prefs_Unlock: Lock [%p] (%s:%d) @@@ FAILED. Error code %ld",
             static_cast<void*>(&prefsUpdateLock_), file, line, static_cast<long>(EPERM));
  {
    platform::MutexLock g(lockedByMutex_);
    prefsLockedBy_ = "No-one";
  }
  DebugLog(LOG_PREFS_UNLOCK, "Configuration::Prefs_Unlock: END Lock [%p] (%s:%d)",
           static_cast<void*>(&prefsUpdateLock_), file, line);
  return true;
}

std::string Configuration::prefsLockedBy() const {
  platform::MutexLock g(lockedByMutex_);
  return prefsLockedBy_;
}

std::string Configuration::SettingsPath() {
  std::string folder = platform::GetUserFolder(platform::UserFolder::Config).value_or(CurrentFolder());
  AddTrailingBackslash(folder);
  return folder + "Tarnwick/Norvale.conf";
}

void Configuration::LoadFromRegistry() {
  platform::IniSettingsStore store(SettingsPath(), "Preferences");
  if (auto group = store.load()) {
    for (const std::string& line : group->unreadable)
      DebugLog(LOG_GENERAL, "Configuration::LoadFromRegistry: unreadable line skipped: %s", line.c_str());
    for (const Field& f : Fields()) {
      auto it = group->values.find(f.name);
      if (it == group->values.end()) continue;
      const platform::StoredValue& v = it->second;
      // Any value is a text, bare or quoted. A value of the wrong type (a
      // number field without a number) is skipped alone: stopping the load
      // there would let the next save write defaults over every later value.
      if (f.text) {
        prefs.*f.text = v.text;
        if (f.text == &Preferences::SaveOriginalTo) AddTrailingBackslash(prefs.*f.text);
      } else if (std::optional<int32_t> n = v.number()) {
        if (f.number)
          prefs.*f.number = *n;
        else
          prefs.*f.flag = *n != 0;
      } else {
        DebugLog(LOG_GENERAL, "Configuration::LoadFromRegistry: %s has the wrong type (%s), skipped", f.name,
                 v.quoted ? "a quoted text" : "not a whole number");
      }
    }
    if (prefs.ConvertTo > 11) prefs.ConvertTo = 0;
    // The queue needs 1 to 10 workers: 0 or less would convert nothing, more
    // than 10 would stop it from queueing at all.
    prefs.MaxThreads = std::clamp(prefs.MaxThreads, 1, 10);
    // 0 or less reads as "never set". Below the floor a converter busy with a
    // slow first frame (a long seek, a 4K HEVC source) would be ended; the
    // ceiling keeps the time in milliseconds within 32 bits.
    if (prefs.ConverterStallSeconds <= 0)
      prefs.ConverterStallSeconds = Preferences().ConverterStallSeconds;
    else
      prefs.ConverterStallSeconds = std::clamp(prefs.ConverterStallSeconds, kMinStallSeconds, kMaxStallSeconds);
  }

  // An empty SaveTo would otherwise mean "/" and a relative one the working
  // directory of whoever started us.
  prefs.SaveTo = UsableOutputFolder(prefs.SaveTo);
  if (prefs.SaveOriginalTo.empty() || prefs.SaveOriginalTo == "/") {
    std::string videos;
    std::string documents;
    if (GetSpecialFolder(8, videos))
      prefs.SaveOriginalTo = videos + "OriginalVideos/";
    else if (GetSpecialFolder(4, documents))
      prefs.SaveOriginalTo = documents + "OriginalVideos/";
  }
}

bool Configuration::SaveToRegistry() {
  std::vector<std::pair<std::string, platform::SettingValue>> values;
  {
    // Workers read SaveTo under the lock; re-entrant, so callers that already
    // hold it are fine.
    PrefsLockScope prefsLock(*this, __FILE_NAME__, __LINE__);
    prefs.SaveTo = UsableOutputFolder(prefs.SaveTo);
    for (const Field& f : Fields()) {
      if (f.text)
        values.emplace_back(f.name, prefs.*f.text);
      else if (f.number)
        values.emplace_back(f.name, prefs.*f.number);
      else
        values.emplace_back(f.name, static_cast<int32_t>(prefs.*f.flag ? 1 : 0));
    }
  }
  platform::IniSettingsStore store(SettingsPath(), "Preferences");
  platform::Status saved = store.save(values);
  lastSaveError_ = saved.message();
  if (!saved.ok())
    DebugLog(LOG_GENERAL, "Configuration::SaveToRegistry: could not write %s (%s)", store.path().c_str(),
             lastSaveError_.c_str());
  return saved.ok();
}

std::string Configuration::NotSavedText() const {
  std::string text = GetText("SETTINGS_NOT_SAVED", "Your settings could not be saved to") + " " + SettingsPath() +
                     ". " + GetText("SETTINGS_NOT_SAVED_2", "They apply until Norvale is closed.");
  // The system's words (a full disk, no right to write) say what to mend.
  if (!lastSaveError_.empty()) text += "\n\n" + lastSaveError_;
  return text;
}

std::string UsableOutputFolder(const std::string& saveTo) {
  std::string folder;
  if (saveTo.empty()) {
    if (!GetSpecialFolder(8, folder) && !GetSpecialFolder(4, folder)) folder = HomeFolder();
  } else if (saveTo.front() == '/') {
    folder = saveTo;
  } else {
    // "~" and "~/x" as a shell reads them; anything else relative is inside
    // the home folder too.
    std::string_view rest = saveTo;
    if (rest == "~")
      rest = {};
    else if (rest.starts_with("~/"))
      rest.remove_prefix(2);
    folder = HomeFolder();
    AddTrailingBackslash(folder);
    folder += rest;
  }
  AddTrailingBackslash(folder);
  return folder;
}

// The identifier is the translation context (lupdate reads GetText calls as
// translate(identifier, default)), the English default the source text.
std::string Configuration::GetText(const char* identifier, const std::string& defaultText) {
  return TrText(identifier, defaultText);
}
