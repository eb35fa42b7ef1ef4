#pragma once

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

// Outputs this process has put in place (this window's or this headless run's
// own). Overwriting is meant for files that were there before the run: a
// later job of the same run never replaces one of these, it takes the next
// free name instead.
void MarkWrittenByThisRun(const std::string& path);
bool WrittenByThisRun(const std::string& path);

// A name in the destination's folder that is plainly unfinished (hidden,
// marked partial, unique to this machine, process and call) but ends in the
// destination's own extension, so the converter still picks its container by
// it: "/out/clip.mp4" gives "/out/.clip.mp4.part-h<host>-<pid>-<n>.mp4".
std::string TemporaryOutputName(const std::string& destination);
// "h" and 8 hex digits from this machine's host name: the <host> above.
const std::string& PartFileHostTag();

enum class CommitResult { Committed, DestinationExists, Failed };

// Moves the finished temporary file to its final name in one step. With
// replace clear an existing file of that name is never replaced
// (DestinationExists). error gets the reason of a failure.
CommitResult CommitOutput(const std::string& temporary, const std::string& destination, bool replace,
                          std::string* error);

// Writes text as the whole content of path through a temporary file and a
// rename, so the name never holds half of it. With replace clear an existing
// file of that name is kept as it is (and false returned). False when that
// failed.
bool WriteWholeFile(const std::string& path, const std::string& text, bool replace);

// Removes the temporary files (TemporaryOutputName, WriteWholeFile) that a
// Norvale process which no longer lives left in folder, e.g. after it was
// killed. Only regular files of this user whose name has that exact form,
// made on this machine (or without a machine, as earlier versions named
// them), whose process is gone; a live process's file, another machine's and
// anything else stay. Runs
// once per folder and process; later calls for the same folder do nothing.
// Returns how many files were removed.
int SweepStalePartFiles(const std::string& folder);

// Why path cannot be a conversion's input, in plain words; empty when it can.
// Only regular files (links followed) can: a pipe would block the converter
// for ever, a folder or a device is not a video.
std::string InputProblem(const std::string& path);

// Removes a file if it is there; a missing file is not an error.
void RemoveFileIfPresent(const std::string& path);
