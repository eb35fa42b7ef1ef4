#pragma once

#include <cstdint>
#include <string>

// Message boxes with Norvale's captions ("Norvale Notice", "Norvale Warning",
// "Norvale DEBUG"). printf-style; user-interface thread only; they return when
// the user has closed the box.
void ShowNotice(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ShowWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ShowDebugMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Every occurrence of search in text replaced by replacement (letter case
// significant). The search goes on after each inserted replacement, so a
// replacement that contains the search text is inserted once, not forever.
std::string ReplaceAll(const std::string& text, const std::string& search, const std::string& replacement);

// Makes a folder path end in the separator; an empty path becomes "/".
void AddTrailingBackslash(std::string& path);

// The file-name part of a path (all of it when it has no "/"): what a row or
// a question shows, where the folders would only take room.
std::string FileNameOfPath(const std::string& path);

// Size in bytes of a file (or any other entry, symlinks not followed when they
// dangle); -1 when there is no such entry.
int64_t FileSizeOf(const std::string& path);

// Reads what is waiting in a pipe without blocking: zero-fills the buffer,
// reads at most n - 1 bytes and returns how many (0 when nothing is waiting).
int ReadPipe(int fd, char* buffer, int n);

// Moves a file into a folder (or to a full target path), across file systems
// too. An existing file of the same name is kept and the moved file renamed
// "name (2).ext", "name (3).ext" … when renameOnCollision is set, otherwise
// replaced. The source is removed only after its copy is complete. False when
// the target is empty or the move failed (the source is then left in place).
bool ShellMoveFile(const std::string& source, const std::string& target, bool silent, bool renameOnCollision);

// The user's folders by kind: 1 desktop, 4 documents, 6 application data,
// 8 videos, 9 music, with a trailing separator. Kinds without a counterpart
// on this desktop (2, 3, 5, 7) and numbers outside 1..9 answer false and leave
// path unchanged.
bool GetSpecialFolder(int kind, std::string& path);

// Whether the user may administer this machine: the superuser, or a member of
// the sudo, wheel or admin group.
bool IsAdmin();
bool CheckAdminAccess();
