#pragma once

#include <string>
#include <vector>

// The files still to convert, kept across a quit or a crash so the next
// start can offer them again. Only the source paths are kept: they are queued
// again with the device and options chosen at that start.
//
// The file is a header line "Norvale queue 1" and then one path per line as
// "<length in bytes> <path bytes>": any path, with newlines or bytes that are
// not UTF-8, reads back exactly.

// $XDG_STATE_HOME/Norvale/queue (~/.local/state/Norvale/queue without it).
std::string SavedQueuePath();

// Replaces the file at path with files, atomically (a temporary file in the
// same folder, then a rename), making the folder first; an empty list
// removes the file. False with a reason in *error when it cannot be written.
bool WriteSavedQueue(const std::string& path, const std::vector<std::string>& files, std::string* error);

struct SavedQueueContents {
  enum class State { Missing, Read, Corrupt };
  State state = State::Missing;
  std::vector<std::string> files;
  // Why a corrupt file was refused, for the log.
  std::string problem;
};

// Reads the file at path. Anything but exactly the format above is refused
// whole (Corrupt, no files): half a list could queue the wrong files.
SavedQueueContents ReadSavedQueue(const std::string& path);
