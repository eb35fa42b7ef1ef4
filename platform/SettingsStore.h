#pragma once

#include "platform/FileSystem.h"
#include "platform/Status.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

// A value to store: texts are written quoted and numbers bare, so the type
// survives a round trip through our own saves.
using SettingValue = std::variant<std::string, int32_t>;

// A value as read. Hand-edited files and other tools write texts bare
// (SaveTo=/home/me/Films/), so a bare value is a text as well; it also serves
// a number field when it spells a whole number. A quoted value is only ever a
// text.
struct StoredValue {
  std::string text;  // escapes resolved, blanks around a bare value removed
  bool quoted = false;

  // The whole number a bare value spells (optional "-", decimal digits,
  // within int32); nullopt for a quoted value or any other text.
  std::optional<int32_t> number() const;

  bool operator==(const StoredValue&) const = default;
};

struct StoredGroup {
  std::map<std::string, StoredValue> values;
  // Lines of the group that could not be read (no "=", no name, a quote left
  // open or followed by more text), as they stand in the file, so the caller
  // can say why a value it expected is missing.
  std::vector<std::string> unreadable;
};

// One named group of values in a per-user settings file.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // The group's values; nullopt when the file or the group does not exist or
  // cannot be read.
  virtual std::optional<StoredGroup> load() = 0;
  // Writes the given values into the group; every other value and line of
  // the file is kept as it stands. Atomic and durable: readers, and a power
  // cut at any moment, find the old file or the new one, never a
  // half-written or an empty one; a failed save leaves the old file byte for
  // byte. Fails when a name cannot be stored or the file cannot be read or
  // written, saying which step on which file and the system's words.
  virtual Status save(const std::vector<std::pair<std::string, SettingValue>>& values) = 0;
};

// An INI-style file (the layout of desktop entries and GLib key files):
// "[Group]" headers and "Name=value" lines.
//   - A line belongs to the group from its exact "[Group]" header up to the
//     next line that begins with "[", whatever that line holds: a broken
//     header ("[Group" or "[Other") ends the group too. Lines before the first
//     header belong to no group. Only the group's own lines are ever read.
//   - Blank lines and lines beginning with "#" or ";" are comments. Blanks
//     around a line, its name and a bare value do not count.
//   - A value is a bare text, or a text in double quotes with the escapes
//     \\ \" \n \r \t (any other backslash stands for itself).
//   - A save writes the group where it stood (at the end of the file when it
//     had none) and keeps every other line byte for byte: text before the
//     first header, other groups, their comments and lines it cannot read.
//     Inside the group, values it was not given (a later version's, the
//     user's own), comments and unreadable lines are kept in their order;
//     the given values are written together where the first of them stood,
//     else after the group's last line. A second "[Group]" section is merged
//     into the first, as the load does.
//   - The file is replaced through a synced file beside it
//     (platform/DurableFile.h), mode 0600.
class IniSettingsStore : public SettingsStore {
 public:
  IniSettingsStore(std::string path, std::string group, FileSystem& files = SystemFileSystem());

  std::optional<StoredGroup> load() override;
  Status save(const std::vector<std::pair<std::string, SettingValue>>& values) override;

  const std::string& path() const { return path_; }

 private:
  // The file's content, empty when there is none; an errno value when it
  // exists but cannot be read (a save must not then replace what it could
  // not keep).
  int readFile(std::string* data);

  std::string path_;
  std::string group_;
  FileSystem& files_;
};

}  // namespace platform
