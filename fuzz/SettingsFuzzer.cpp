// The settings file as a user, another tool or a damaged disk may leave it.
// Properties: what the store loads it saves and loads again unchanged, and
// the group's unreadable lines stay unreadable (never new ones); the
// lines outside the group are still there after a save, in their order, and
// saving again writes the same bytes; the preferences loaded, saved and loaded
// again are the same.
#include "core/Configuration.h"
#include "fuzz/FuzzCheck.h"
#include "platform/SettingsStore.h"
#include "platform/fakes/TemporaryHome.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

const char kGroup[] = "Preferences";

std::string g_home;

void RemoveHome() {
  std::error_code ec;
  if (!g_home.empty()) std::filesystem::remove_all(g_home, ec);
}

void WriteFile(const std::string& path, const std::string& data) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  FUZZ_CHECK(out.good());
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lines of no group but ours, told apart the way the file's rules say
// (written here a second time, independently of the store): a line that
// begins with "[" after blanks starts a section, which is ours only when it
// is exactly "[Preferences]"; a byte order mark before the first line does
// not count.
std::vector<std::string> OutsideLines(const std::string& text) {
  std::vector<std::string> out;
  bool ours = false;
  size_t start = 0;
  for (size_t n = 0; start < text.size(); ++n) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    std::string_view t = line;
    if (n == 0 && t.starts_with("\xEF\xBB\xBF")) t.remove_prefix(3);
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\r')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r')) t.remove_suffix(1);
    if (!t.empty() && t.front() == '[') ours = t == "[Preferences]";
    if (!ours) out.push_back(line);
  }
  return out;
}

void CheckStore(const std::string& path, const std::string& input) {
  platform::IniSettingsStore store(path, kGroup);
  std::vector<std::pair<std::string, platform::SettingValue>> values;
  auto first = store.load();
  if (first) {
    for (const auto& [name, value] : first->values) {
      if (std::optional<int32_t> n = value.number())
        values.emplace_back(name, *n);
      else
        values.emplace_back(name, value.text);
    }
  }
  FUZZ_CHECK(store.save(values).ok());
  std::string saved = ReadFile(path);

  auto second = store.load();
  FUZZ_CHECK(second.has_value());
  // Lines of the group that could not be read stay as the user left them;
  // the save never makes a new one.
  for (const std::string& line : second->unreadable)
    FUZZ_CHECK(first && std::find(first->unreadable.begin(), first->unreadable.end(), line) != first->unreadable.end());
  FUZZ_CHECK(second->values.size() == values.size());
  for (const auto& [name, value] : values) {
    auto it = second->values.find(name);
    FUZZ_CHECK(it != second->values.end());
    if (const auto* text = std::get_if<std::string>(&value)) {
      FUZZ_CHECK(it->second.quoted);
      FUZZ_CHECK(it->second.text == *text);
    } else {
      FUZZ_CHECK(it->second.number() == std::get<int32_t>(value));
    }
  }

  // A group added at the end may bring one blank line before it.
  std::vector<std::string> before = OutsideLines(input);
  std::vector<std::string> after = OutsideLines(saved);
  if (after.size() == before.size() + 1 && after.back().empty()) after.pop_back();
  FUZZ_CHECK(after == before);

  FUZZ_CHECK(store.save(values).ok());
  FUZZ_CHECK(ReadFile(path) == saved);
}

// Every stored field (see the field table in core/Configuration.cpp).
bool SameStoredPreferences(const Preferences& a, const Preferences& b) {
  const std::string Preferences::*texts[] = {
      &Preferences::SaveTo,           &Preferences::OutputManufacturer, &Preferences::OutputDevice,
      &Preferences::OutputFormat,     &Preferences::OutputAudioCodec,   &Preferences::OutputKbps,
      &Preferences::OutputVideoCodec, &Preferences::OutputResolution,   &Preferences::OutputAspectRatio,
      &Preferences::SaveOriginalTo};
  const int32_t Preferences::*numbers[] = {
      &Preferences::ConvertTo,       &Preferences::MaxThreads,          &Preferences::DownloadVideoQuality,
      &Preferences::UpdateCheckLast, &Preferences::UpdateCheckInterval, &Preferences::ConverterStallSeconds};
  const bool Preferences::*flags[] = {&Preferences::SaveOriginal,       &Preferences::OverwriteOutputFile,
                                      &Preferences::AcceptedDisclaimer, &Preferences::SuggestPlayerFLV,
                                      &Preferences::SuggestPlayerMP4,   &Preferences::SuggestPlayer3GP};
  for (auto f : texts)
    if (a.*f != b.*f) return false;
  for (auto f : numbers)
    if (a.*f != b.*f) return false;
  for (auto f : flags)
    if (a.*f != b.*f) return false;
  return true;
}

void CheckPreferences(const std::string& path, const std::string& input) {
  WriteFile(path, input);
  Configuration first;
  first.LoadFromRegistry();
  const Preferences& p = first.prefs;
  FUZZ_CHECK(!p.SaveTo.empty() && p.SaveTo.front() == '/' && p.SaveTo.back() == '/');
  FUZZ_CHECK(p.MaxThreads >= 1 && p.MaxThreads <= 10);
  FUZZ_CHECK(p.ConverterStallSeconds >= 10);
  FUZZ_CHECK(first.SaveToRegistry());
  Configuration second;
  second.LoadFromRegistry();
  FUZZ_CHECK(SameStoredPreferences(first.prefs, second.prefs));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every input writes the file three times, and each save syncs it to disk;
  // on a memory file system that costs nothing, elsewhere it is most of the
  // time.
  if (::access("/dev/shm", W_OK | X_OK) == 0) setenv("TMPDIR", "/dev/shm", 1);
  g_home = platform::UseTemporaryHome("norvale-fuzz");
  if (g_home.empty()) std::abort();
  std::atexit(RemoveHome);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::string path = Configuration::SettingsPath();
  WriteFile(path, input);
  CheckStore(path, input);
  CheckPreferences(path, input);
  return 0;
}
