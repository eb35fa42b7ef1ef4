#pragma once

#include "platform/FileSystem.h"
#include "platform/Status.h"

#include <string>

// The file-system side of a job's output: telling whether two names are one
// file, keeping a chosen name for one running job, the temporary name the
// converter writes to, and putting the finished file in place.

// True when both names reach the same file: the same device and inode (a
// hard link, a symlink, another letter case on a case-insensitive file
// system), or, for names that do not exist, the same normalised absolute path.
bool SameFile(const std::string& a, const std::string& b);

// A destination name held for one job of this process until the job ends, so
// two jobs running at once never choose the same name. Movable, not copyable.
class DestinationReservation {
 public:
  DestinationReservation() = default;
  ~DestinationReservation() { release(); }
  DestinationReservation(DestinationReservation&& other) noexcept;
  DestinationReservation& operator=(DestinationReservation&& other) noexcept;
  DestinationReservation(const DestinationReservation&) = delete;
  DestinationReservation& operator=(const DestinationReservation&) = delete;

  // Takes the name unless another job of this process holds it. Taking a new
  // name gives up the one held before.
  bool tryReserve(const std::string& path);
  void release();
  const std::string& path() const { return path_; }

  static bool IsReserved(const std::string& path);

 private:
  std::string path_;  // normalised; empty when nothing is held
};

// text cut to at most maxBytes, never inside a UTF-8 character: a file name
// near the 255-byte limit must still give names the file system takes.
std::string CutBetweenCharacters(std::string text, size_t maxBytes);

// A name in the destination's folder that is plainly unfinished (hidden,
// marked partial, with a part nobody can guess) but ends in the
// destination's own extension: "/out/clip.mp4" gives
// "/out/.clip.mp4.part-<16 hex digits>.mp4".
std::string TemporaryOutputName(const std::string& destination);

// Moves a finished, synced temporary file to its final name in one step and
// syncs the folder, so after a power cut the name holds the old file or the
// new one. An existing file is replaced only when replaceable is given and
// the name still reaches that very file, checked and replaced under the
// folder's lock, which every Norvale process takes for this: a file that
// another run put there meanwhile is never replaced (EEXIST, see ResultOf).
// A failed status names the step, the file and the reason.
platform::Status CommitOutput(platform::FileSystem& files, const std::string& temporary, const std::string& destination,
                              const platform::FileIdentity* replaceable);

enum class CommitResult { Committed, DestinationExists, Failed };
// What a commit's status means to a caller that answers a taken name with
// another one: a commit fails with EEXIST only when the destination's name
// is taken by a file it may not replace.
CommitResult ResultOf(const platform::Status& committed);

// A job's output while the converter writes it: a file that Norvale creates
// itself (exclusively, never through a link, readable by this user only)
// under TemporaryOutputName, and locks for as long as the job lives, so the
// sweep of another Norvale, wherever it runs, leaves it alone. The converter
// is handed the open file (converterPath), so it writes into this very file
// even if someone swaps the name meanwhile. Removed unless committed.
class PartFile {
 public:
  explicit PartFile(platform::FileSystem& files) : files_(&files) {}
  ~PartFile() { discard(); }
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  // False with the reason (the step, the file, the system's words) when the
  // file could not be made.
  bool create(const std::string& destination, std::string* error);
  // "/dev/fd/N": the open file as a name a child process can open; the
  // child must be given descriptor fd().
  std::string converterPath() const;
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  bool committed() const { return committed_; }

  // Syncs what the converter wrote and commits it (CommitOutput) after
  // checking that the name still reaches this file.
  platform::Status commit(const std::string& destination, const platform::FileIdentity* replaceable);
  // Removes the file (if it is still this file) and lets it go.
  void discard();

 private:
  platform::FileSystem* files_;
  std::string path_;
  int fd_ = -1;
  platform::FileIdentity id_;
  bool committed_ = false;
};

// Writes text as the whole content of path through a synced temporary file
// and a rename, so the name never holds half of it, not even after a power
// cut. An existing file is replaced only as CommitOutput says. A failed
// status says which step on which file failed, in the system's words.
platform::Status WriteWholeFile(platform::FileSystem& files, const std::string& path, const std::string& text,
                                const platform::FileIdentity* replaceable);

// Removes the temporary files (TemporaryOutputName, WriteWholeFile) that
// Norvale processes no longer running left in folder, e.g. after they were
// killed: regular files of this user whose name has that exact form and
// whose lock can be taken (a live job holds its file's lock, whatever
// machine or PID namespace it runs in). Names of earlier versions
// (".part-h<host>-<pid>-<n>") are removed only when, besides, their process
// is gone from this machine. Runs once per folder and process; later calls
// for the same folder do nothing. Returns how many files were removed.
int SweepStalePartFiles(platform::FileSystem& files, const std::string& folder);

// Why path cannot be a conversion's input, in plain words; empty when it can.
// Only regular files (links followed) can: a pipe would block the converter
// for ever, a folder or a device is not a video.
std::string InputProblem(const std::string& path);

// Removes a file if it is there; a missing file is not an error.
void RemoveFileIfPresent(const std::string& path);
