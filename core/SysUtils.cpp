/*
 * Small system helpers: printf-style message boxes with the program's captions, string and path
 * helpers, file sizes, a pipe read, a file move across file systems, the user's folders and a test
 * for administrator rights. The three box functions format through Format and pass the result to
 * the platform's boxes through Show. ShellMoveFile writes each failing step to DebugLog, since its
 * caller sees only false.
 */
#include "core/SysUtils.h"

#include "core/Configuration.h"
#include "core/DebugLog.h"
#include "platform/MessageBoxes.h"
#include "platform/Process.h"
#include "platform/SpecialFolders.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

std::string Format(const char* format, va_list args) {
  // Longer messages are cut to 8191 bytes; vsnprintf always ends the buffer with a terminator.
  char buffer[8192];
  std::vsnprintf(buffer, sizeof buffer, format, args);
  return buffer;
}

void Show(platform::BoxIcon icon, const std::string& caption, const std::string& text) {
  platform::GetMessageBoxes().show(icon, caption, text);
}

}  // namespace

void ShowNotice(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = Format(format, args);
  va_end(args);
  Show(platform::BoxIcon::Information, "Norvale " + Configuration::GetText("MSG_NOTICE", "Notice"), text);
}

void ShowWarning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = Format(format, args);
  va_end(args);
  Show(platform::BoxIcon::Warning, "Norvale " + Configuration::GetText("MSG_WARNING", "Warning"), text);
}

void ShowDebugMessage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = Format(format, args);
  va_end(args);
  Show(platform::BoxIcon::Information, "Norvale DEBUG", text);
}

std::string ReplaceAll(const std::string& text, const std::string& search, const std::string& replacement) {
  // An empty search would match at every position without advancing.
  if (search.empty()) return text;
  std::string out = text;
  size_t pos = 0;
  while ((pos = out.find(search, pos)) != std::string::npos) {
    out.replace(pos, search.size(), replacement);
    // Resuming after the inserted text means it is never searched again: ReplaceAll("aa", "a",
    // "ba") gives "baba".
    pos += replacement.size();
  }
  return out;
}

void AddTrailingBackslash(std::string& path) {
  if (path.empty() || path.back() != '/') path += '/';
}

std::string FileNameOfPath(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int64_t FileSizeOf(const std::string& path) {
  struct stat st {};
  // stat follows a link to its target; when that fails, as it does for a dangling link, lstat
  // gives the link's own size.
  if (::stat(path.c_str(), &st) != 0 && ::lstat(path.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

int ReadPipe(int fd, char* buffer, int n) { return platform::ReadAvailable(fd, buffer, n); }

bool ShellMoveFile(const std::string& source, const std::string& target, bool /*silent*/, bool renameOnCollision) {
  // Norvale never asks the user anything here, so silent changes nothing.
  namespace fs = std::filesystem;
  if (target.empty()) return false;
  std::error_code ec;
  fs::path src(source);
  // is_regular_file follows links, so a link to a file is moved, while a folder or a missing
  // source fails at once.
  if (!fs::is_regular_file(src, ec)) return false;
  fs::path dest(target);
  if (target.back() == '/' || fs::is_directory(dest, ec)) dest /= src.filename();
  // Moving a file onto itself succeeds without touching it.
  if (fs::equivalent(src, dest, ec)) return true;

  // symlink_status counts even a dangling link as a taken name.
  if (renameOnCollision && fs::exists(fs::symlink_status(dest, ec))) {
    fs::path stem = dest.stem();
    fs::path ext = dest.extension();
    for (int n = 2;; ++n) {
      // If "clip.avi" is taken, "clip (2).avi" is tried, then "clip (3).avi", until one is free.
      fs::path candidate = dest.parent_path() / (stem.string() + " (" + std::to_string(n) + ")" + ext.string());
      if (!fs::exists(fs::symlink_status(candidate, ec))) {
        dest = candidate;
        break;
      }
    }
  }

  // Each failure names the file and the system's reason in the log: the
  // caller only learns that the move failed.
  auto failed = [&](const char* step, const fs::path& file) {
    DebugLog(LOG_GENERAL, "ShellMoveFile: %s %s: %s", step, file.c_str(), ec.message().c_str());
    return false;
  };
  // On one file system the move is a single rename, which replaces an existing dest when
  // collisions are not renamed.
  fs::rename(src, dest, ec);
  if (!ec) return true;
  // Only a cross-device error falls back to copying; any other rename error leaves the source in
  // place.
  if (ec != std::errc::cross_device_link) return failed("renaming", src);

  // Another file system: copy under a temporary name, then rename, so no
  // half-copied file ever carries the final name; the source goes last.
  fs::path temp = dest;
  // The process id keeps two instances moving to the same target from sharing one part file.
  temp += ".part-" + std::to_string(::getpid());
  if (!fs::copy_file(src, temp, fs::copy_options::overwrite_existing, ec)) {
    failed("copying to", temp);
    std::error_code ignored;  // the copy's failure is the one that counts
    fs::remove(temp, ignored);
    return false;
  }
  fs::rename(temp, dest, ec);
  if (ec) {
    failed("renaming", temp);
    std::error_code ignored;
    fs::remove(temp, ignored);
    return false;
  }
  // The file has arrived; a source left behind is only logged.
  if (!fs::remove(src, ec) && ec) failed("removing the moved", src);
  return true;
}

bool GetSpecialFolder(int kind, std::string& path) {
  platform::UserFolder which;
  switch (kind) {
    case 1:
      which = platform::UserFolder::Desktop;
      break;
    case 4:
      which = platform::UserFolder::Documents;
      break;
    case 6:
      which = platform::UserFolder::AppData;
      break;
    case 8:
      which = platform::UserFolder::Videos;
      break;
    case 9:
      which = platform::UserFolder::Music;
      break;
    default:
      return false;  // network places, drives, recent, favourites: none here
  }
  auto folder = platform::GetUserFolder(which);
  // An empty answer counts as no folder, so path keeps its old value.
  if (!folder || folder->empty()) return false;
  path = *folder;
  AddTrailingBackslash(path);
  return true;
}

bool CheckAdminAccess() {
  if (::geteuid() == 0) return true;
  int count = ::getgroups(0, nullptr);
  if (count < 0) return false;
  std::vector<gid_t> groups(static_cast<size_t>(count) + 1);
  count = ::getgroups(count, groups.data());
  if (count < 0) return false;
  groups.resize(static_cast<size_t>(count));
  // POSIX leaves open whether getgroups includes the effective group, so it is added here.
  groups.push_back(::getegid());
  for (const char* name : {"sudo", "wheel", "admin"}) {
    if (const group* g = ::getgrnam(name)) {
      for (gid_t id : groups)
        if (id == g->gr_gid) return true;
    }
  }
  return false;
}

bool IsAdmin() { return CheckAdminAccess(); }
