// The choice of a job's output name.
#include "core/DebugLog.h"
#include "engine/DownloadQueueThread.h"
#include "engine/OutputFile.h"

#include <cerrno>
#include <system_error>

#include <filesystem>

#define NAME_LOG(format, ...)                                                                        \
  DebugLog(LOG_WORKER, "DownloadQueue::DownloadQueueThread::getDestinationName: [%p (%4d)] " format, \
           static_cast<void*>(this), __LINE__ __VA_OPT__(, ) __VA_ARGS__)

namespace {

// Any kind of entry counts, a dangling symlink included.
bool Exists(platform::FileSystem& files, const std::string& path) {
  platform::FileStat st;
  return files.stat(path, false, &st) != ENOENT;
}

constexpr size_t kNameMax = 255;  // bytes in one file name (NAME_MAX)

// folder + stem + tail, with the stem shortened (never inside a UTF-8
// character) so the file name stays within kNameMax bytes: a long source
// name must still give a name that can be created, numbered ones included.
std::string FittedName(const std::string& folder, std::string stem, const std::string& tail) {
  size_t room = tail.size() < kNameMax ? kNameMax - tail.size() : 0;
  return folder + CutBetweenCharacters(std::move(stem), room) + tail;
}

// Position of the extension's dot in path's file-name part, or npos.
size_t ExtensionDot(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.rfind('.');
  return dot == std::string::npos || dot < nameStart ? std::string::npos : dot;
}

}  // namespace

bool DownloadQueueThread::ChangedBeforeRunStart(const platform::FileIdentity& id) const {
  // The file system stamps change times from a coarse clock, and the run's
  // start was read from it too: a file changed in the same tick as the start
  // counts as changed after it, on the side of keeping it.
  if (id.changeSeconds != env.runStartSeconds) return id.changeSeconds < env.runStartSeconds;
  return id.changeNanoseconds < env.runStartNanoseconds;
}

std::string DownloadQueueThread::firstDestinationName(const std::string& source, const std::string& ext,
                                                      const std::string& folder) {
  size_t slash = source.rfind('/');
  std::string fileName = slash == std::string::npos ? source : source.substr(slash + 1);
  size_t dot = fileName.rfind('.');
  std::string base = dot == std::string::npos ? fileName : fileName.substr(0, dot);
  return FittedName(folder, base, ext);
}

bool DownloadQueueThread::chooseDestination(const std::string& source, const std::string& ext,
                                            const std::string& folder, bool overwrite, std::string& destination,
                                            std::string& error) {
  destination = firstDestinationName(source, ext, folder);

  std::string outputFolder = std::filesystem::path(destination).parent_path().string();
  if (int e = env.files->makeDirectories(outputFolder)) {
    // Said now and in plain words, rather than as whatever the converter
    // makes of a folder that is not there.
    std::string why = std::error_code(e, std::generic_category()).message();
    NAME_LOG("could not create %s: %s", outputFolder.c_str(), why.c_str());
    error = "Could not create the folder " + outputFolder + ": " + why;
    return false;
  }

  replaceable.reset();
  // By identity, not by text: another letter case on a case-insensitive file
  // system, a symlink or a hard link all name the source itself, which is
  // never replaced; the output takes the next free name beside it.
  bool usable = !SameFile(destination, source);
  if (!usable) NAME_LOG("[%s] is the source itself", destination.c_str());
  platform::FileStat there;
  if (usable && env.files->stat(destination, false, &there) == 0) {
    NAME_LOG("File [%s] exists", destination.c_str());
    if (!overwrite) {
      usable = false;
    } else if (there.directory) {
      // A folder cannot be replaced.
      NAME_LOG("Could not delete [%s]", destination.c_str());
      usable = false;
    } else if (!ChangedBeforeRunStart(there.id)) {
      // Overwriting is for files that were there before; this one was
      // written since: by an earlier job of this run, or by another run.
      NAME_LOG("[%s] was written since this run began, keep it", destination.c_str());
      usable = false;
    } else {
      NAME_LOG("We must overwrite it");
      // The old file is replaced only once the new one is complete, and only
      // if it is still this very file then.
      replaceable = there.id;
    }
  }
  if (usable && !reservation.tryReserve(destination)) {
    NAME_LOG("Name [%s] is taken by another running job", destination.c_str());
    usable = false;
    replaceable.reset();
  }

  if (!usable) {
    NAME_LOG("Name [%s] not OK, generate a new one", destination.c_str());
    size_t extensionDot = ExtensionDot(destination);
    std::string stem = extensionDot == std::string::npos ? destination : destination.substr(0, extensionDot);
    std::string extension = extensionDot == std::string::npos ? std::string() : destination.substr(extensionDot);
    NAME_LOG("ORG: [%s]", stem.c_str());
    NAME_LOG("EXT: [%s]", extension.c_str());
    size_t stemSlash = stem.rfind('/');
    std::string stemFolder = stemSlash == std::string::npos ? std::string() : stem.substr(0, stemSlash + 1);
    std::string stemName = stemSlash == std::string::npos ? stem : stem.substr(stemSlash + 1);
    for (long n = 1;; ++n) {
      std::string candidate = FittedName(stemFolder, stemName, "_" + std::to_string(n) + extension);
      NAME_LOG("NEW: [%s]", candidate.c_str());
      if (!Exists(*env.files, candidate) && !SameFile(candidate, source) && reservation.tryReserve(candidate)) {
        NAME_LOG("This name is OK");
        destination = candidate;
        break;
      }
      NAME_LOG("Also not OK, try again");
    }
  }
  NAME_LOG("Save as %s", destination.c_str());
  return true;
}
