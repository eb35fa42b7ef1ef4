#pragma once

#include "platform/FileSystem.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// What a --resume run records in its output folder: one line per output put
// in place, in the hidden file kManifestName, so a run started again over the
// same files skips the finished ones without reading them. Lines are only
// ever appended, each whole in one write and synced, so runs on several
// machines may share the file; a line that cannot be read (a crash in the
// middle of one, a network file system that mixed two) is passed over, and
// its file is then checked the slow way (engine/ConvertVideoFile.cpp).
inline constexpr const char* kManifestName = ".norvale-manifest.jsonl";

struct ManifestEntry {
  // The source as it was converted: a source changed since (another size or
  // change time) is converted again.
  std::string source;  // absolute path
  int64_t sourceSize = -1;
  int64_t sourceChangeSeconds = 0;
  int64_t sourceChangeNanoseconds = 0;
  // The choices, as the job got them: the converter, the command template
  // and the extension (the device decides all three).
  std::string exe, cmd, ext;
  // The output: its name in the folder (perhaps "name_1.mp4"), its size and
  // its length as the check after the conversion read it.
  std::string output;
  int64_t outputSize = 0;
  std::optional<double> outputSeconds;
};

// The line that records entry, and back; nullopt for a damaged line.
std::string ManifestLine(const ManifestEntry& entry);
std::optional<ManifestEntry> ParseManifestLine(std::string_view line);

// The entry for source as it is now, converted with these choices: what a
// lookup is made with, and (with the output filled in) what is recorded. A
// source that cannot be read gets size -1, which nothing matches.
ManifestEntry ManifestKey(platform::FileSystem& files, const std::string& source, const std::string& exe,
                          const std::string& cmd, const std::string& ext);

// The records of the output folders of one queue, shared by its workers.
// Each folder's file is read once and again only when someone else has
// added to it, so a run over thousands of files reads it about once.
class OutputManifests {
 public:
  // The output recorded in folder (ending in "/") for key's source, in the
  // same state, and choices, when it is still there with its recorded size.
  // changed, when given, tells whether the record names this source with
  // these choices in another state (it changed since it was converted).
  std::optional<ManifestEntry> findFinished(platform::FileSystem& files, const std::string& folder,
                                            const ManifestEntry& key, bool* changed = nullptr);
  // Appends entry to folder's record; 0 or the errno value of the failure.
  int record(platform::FileSystem& files, const std::string& folder, const ManifestEntry& entry);

 private:
  struct Folder {
    platform::FileIdentity id;
    int64_t size = -1;          // bytes read; -1: not read
    bool endsInNewline = true;  // false: a line cut short is at the end
    std::unordered_map<std::string, ManifestEntry> bySource;
  };
  static std::string Key(const ManifestEntry& entry);
  void reload(platform::FileSystem& files, const std::string& folder, Folder& state);

  std::mutex mutex_;
  std::map<std::string, Folder> folders_;  // guarded by mutex_
};
