#pragma once

#include "core/Configuration.h"
#include "core/DebugLog.h"
#include "profiles/ChoiceList.h"
#include "tests/support/TestSupport.h"

#include <filesystem>
#include <string>

namespace profiles_test {

// A profiles.txt of its own for one test.
inline std::string WriteProfiles(const std::string& text) {
  return testing_support::WriteFile(testing_support::MakeTempDir("profiles") + "profiles.txt", text);
}

// A list as the user sees it: the items in order, the selected one in
// brackets, "(off)" when greyed out. "" for an empty, enabled list.
inline std::string Show(const ChoiceList& list) {
  std::string shown;
  for (int i = 0; i < list.count(); ++i) {
    if (i > 0) shown += ' ';
    shown += i == list.itemIndex() ? "[" + list.text(i) + "]" : list.text(i);
  }
  if (!list.enabled()) shown += shown.empty() ? "(off)" : " (off)";
  return shown;
}

// No saved device choice, as on a first run.
inline void ForgetSavedChoice() {
  Preferences& p = Config().prefs;
  p.OutputManufacturer.clear();
  p.OutputDevice.clear();
  p.OutputFormat.clear();
  p.OutputVideoCodec.clear();
  p.OutputAudioCodec.clear();
  p.OutputKbps.clear();
  p.OutputResolution.clear();
  p.OutputAspectRatio.clear();
}

// Switches the general trace on for its lifetime, starting from an empty log.
class LogCapture {
 public:
  LogCapture() {
    DebugLogInit();
    std::error_code ec;
    std::filesystem::remove(Config().prefs.debugLogFile, ec);
    Config().prefs.debugMask = LOG_GENERAL;
  }
  ~LogCapture() { Config().prefs.debugMask = 0; }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::string text() const { return testing_support::ReadFile(Config().prefs.debugLogFile); }
  bool has(const std::string& line) const { return text().find(": " + line + "\n") != std::string::npos; }
};

}  // namespace profiles_test
