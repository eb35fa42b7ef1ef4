#pragma once

#include "platform/FileSystem.h"
#include "platform/Status.h"

#include <functional>
#include <string>

namespace platform {

// Puts data in place of the file at path so that readers, and a power cut at
// any moment, find the old file or the new one, never a mix or an empty one:
// a new file beside it (created exclusively, mode 0600, under a name nobody
// can guess, so no planted link is ever written through), its data synced,
// renamed over path, then the folder synced so the new name itself is on the
// disk (leveldb's order for its CURRENT file). The folder must exist.
//
// A failed status names the step, the file and the system's words. On any
// failure path is untouched and the file beside it is removed.
//
// With keepOpen, the new file stays open for writing at its end (a log that
// appends after a full write); the caller closes it.
Status ReplaceFileDurably(FileSystem& files, const std::string& path, const std::string& data, int* keepOpen = nullptr);

// A new file holding data, synced to the disk: created exclusively (never an
// existing name, never through a link, with mode) under the name nameFor()
// gives, asked again (at most 8 times) while a name is taken. On success
// *temporary names it and, with keepOpen, it stays open there for writing at
// its end; else it is closed. A failed status names the step and path (the
// file the new one is for); on any failure nothing is left behind. The first
// step of ReplaceFileDurably and of any write that puts a whole file in
// place.
Status CreateSyncedFile(FileSystem& files, const std::string& path, const std::function<std::string()>& nameFor,
                        unsigned mode, const std::string& data, std::string* temporary, int* keepOpen = nullptr);

// 16 hex digits from the kernel's random source: a part of a file name
// another user cannot plant a link under ahead of time.
std::string UnguessableHex();

// The folder part of path ("." for a bare name).
std::string FolderOfPath(const std::string& path);

}  // namespace platform
