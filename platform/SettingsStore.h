#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

// A stored value keeps its type: a text where a number belongs is noticed.
using SettingValue = std::variant<std::string, int32_t>;
using SettingValues = std::map<std::string, SettingValue>;

// One named group of typed values in a per-user settings file.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // The group's values; nullopt when the file or the group does not exist or
  // cannot be read.
  virtual std::optional<SettingValues> load() = 0;
  // Replaces the group's values (other groups in the file are kept). Atomic:
  // readers see the old file or the new one, never a half-written one.
  virtual bool save(const std::vector<std::pair<std::string, SettingValue>>& values) = 0;
};

// An INI-style file: "[Group]" headers and "Name=value" lines, where a text
// is written in double quotes (with \\, \" and \n escapes) and an integer
// bare, so the type survives a round trip.
class IniSettingsStore : public SettingsStore {
 public:
  IniSettingsStore(std::string path, std::string group);

  std::optional<SettingValues> load() override;
  bool save(const std::vector<std::pair<std::string, SettingValue>>& values) override;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string group_;
};

}  // namespace platform
