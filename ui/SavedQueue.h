#pragma once

#include "platform/FileSystem.h"
#include "platform/Status.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The files still to convert, kept across a quit or a crash so the next
// start can offer them again. Only the source paths are kept: they are queued
// again with the device and options chosen at that start.
//
// The file is a log: a header line "Norvale queue 2", then records
//   "+<length in bytes> <path bytes>\n"   a file joins the queue (at its end)
//   "-<n>\n"                              the n-th "+" record (from 0) left it
// so any path, with newlines or bytes that are not UTF-8, reads back
// exactly, and a change of a few rows is a few bytes appended and one sync,
// not a new copy of the whole list. When the records of files gone outweigh
// the files still there, the file is written again whole (a compaction).
// A file of the first format ("Norvale queue 1", then "<length> <path>\n"
// per file) is still read.

// $XDG_STATE_HOME/Norvale/queue (~/.local/state/Norvale/queue without it),
// then "-<scope>" when a scope is given and "-<slot>" for the second and
// later slots.
std::string SavedQueuePath(const std::string& scope = {}, int slot = 1);

// The scope of this window's saved queue: the desktop session its
// single-instance objects are named by (platform::CurrentSessionId()) and
// the instance tag of test runs, so windows that never meet through the
// hand-off never meet here either.
std::string SavedQueueScope(const std::string& instanceTag);

struct SavedQueueContents {
  enum class State { Missing, Read, Corrupt, TooLarge };
  State state = State::Missing;
  std::vector<std::string> files;
  // Why a corrupt file was refused, for the log.
  std::string problem;
  // Files in a queue too large to restore (then `files` is empty).
  size_t count = 0;
};

// More files than a start restores: queuing them would hold the window for
// minutes.
constexpr size_t kMaxRestoredFiles = 100000;

// Reads the file at path. Anything but the format above is refused whole
// (Corrupt, no files): half a list could queue the wrong files. Only a last
// record cut short (an append a power cut interrupted) is left out on its
// own. Over kMaxRestoredFiles files: TooLarge, with the count only.
SavedQueueContents ReadSavedQueue(const std::string& path, platform::FileSystem& files = platform::SystemFileSystem());

// One window's saved queue file, written through the file-system seam.
class SavedQueueFile {
 public:
  // A file at path with no claim on it (tests, benchmarks).
  explicit SavedQueueFile(std::string path, platform::FileSystem& files = platform::SystemFileSystem());
  ~SavedQueueFile();
  SavedQueueFile(const SavedQueueFile&) = delete;
  SavedQueueFile& operator=(const SavedQueueFile&) = delete;

  // The first slot of scope (SavedQueuePath(scope, 1), 2, …) that no other
  // window holds, held by this object through a lock on "<path>.lock" until
  // it is destroyed, so two windows never write one file. A window that
  // crashed holds nothing: the next start takes its slot and offers its
  // files. nullptr, with the reason in *error, when no slot can be locked.
  static std::unique_ptr<SavedQueueFile> Claim(const std::string& scope, std::string* error,
                                               platform::FileSystem& files = platform::SystemFileSystem());

  const std::string& path() const { return path_; }
  SavedQueueContents read() { return ReadSavedQueue(path_, files_); }

  // Makes the file hold queue, in order. The change from what it last wrote
  // is appended as records and synced: the files that left, and the files
  // after the longest run of the earlier ones still queued in their order.
  // The file is written again whole, durably (platform/DurableFile.h), at
  // the first write, after a failed one, and when the file would grow past
  // twice its compacted size (plus 4 KiB), so the bytes written stay in
  // proportion to the changes. An empty queue removes the file. A failed
  // status says which step on the file failed, in the system's words.
  platform::Status write(const std::vector<std::string>& queue);

  // Moves a file that cannot be restored out of the way, to the first free
  // of "<path>.<suffix>", "<path>.<suffix>-2", …, never over an earlier one.
  // Returns the new path, or empty with the reason in *error.
  std::string setAside(const std::string& suffix, std::string* error);

 private:
  void closeLog();
  platform::Status rewrite(const std::vector<std::string>& queue);

  std::string path_;
  platform::FileSystem& files_;
  int lockFd_ = -1;
  // The file as last written, open at its end for appends; -1 when the next
  // write must write it whole.
  int logFd_ = -1;
  struct Entry {
    std::string file;
    uint64_t ordinal;  // its "+" record's number in the file
  };
  std::vector<Entry> entries_;  // the files the file holds, in order
  uint64_t nextOrdinal_ = 0;
  uint64_t fileBytes_ = 0;  // as written
  uint64_t liveBytes_ = 0;  // what a compaction would write
};

// Writes path to hold files once (a SavedQueueFile without a claim).
platform::Status WriteSavedQueue(const std::string& path, const std::vector<std::string>& files);
