#include "profiles/ProfileDatabase.h"

#include "BuildInfo.h"
#include "core/CommandLine.h"
#include "core/Configuration.h"
#include "core/DebugLog.h"
#include "core/SysUtils.h"
#include "platform/SpecialFolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

constexpr size_t kProfileFields = 10;

// A format left out of the tree: which field was wrong, as written.
struct LeftOut {
  enum class Field { Converter, Extension } field;
  std::string text;
};

// The output file's extension: letters and digits, 1 to 8 of them. It ends
// the name of a file written into the output folder, so a "/" or ".." in it
// would write elsewhere (and create folders there), and an empty one would
// give a file without any.
bool IsPlainExtension(const std::string& ext) {
  if (ext.empty() || ext.size() > 8) return false;
  return std::all_of(ext.begin(), ext.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// Adds one line to the tree. A format whose converter is no plain program
// name, or whose extension is no plain extension, is left out and said.
std::optional<LeftOut> ReadLine(const std::string& line, std::vector<Manufacturer>& manufacturers) {
  if (line.size() < 2 || line[0] == '#' || line[0] == ' ') return std::nullopt;

  Manufacturer* manufacturer = nullptr;
  OutputDevice* device = nullptr;
  OutputFormat format;
  const std::array<std::string OutputFormat::*, 8> formatFields = {
      &OutputFormat::ext,         &OutputFormat::video_codec,   &OutputFormat::audio_codec, &OutputFormat::kbps,
      &OutputFormat::resolutions, &OutputFormat::aspect_ratios, &OutputFormat::exe,         &OutputFormat::cmd};

  size_t start = 0;
  for (size_t number = 1; number <= kProfileFields; ++number) {
    size_t bar = line.find('|', start);
    // Text after the last "|" is not a field: an unfinished line stops here.
    if (bar == std::string::npos) return std::nullopt;
    std::string field = line.substr(start, bar - start);
    start = bar + 1;

    if (number == 1) {
      auto found = std::find_if(manufacturers.begin(), manufacturers.end(),
                                [&](const Manufacturer& m) { return m.name == field; });
      manufacturer = found != manufacturers.end() ? &*found : &manufacturers.emplace_back(Manufacturer{field, {}});
    } else if (number == 2) {
      auto& devices = manufacturer->devices;
      auto found = std::find_if(devices.begin(), devices.end(), [&](const OutputDevice& d) { return d.name == field; });
      device = found != devices.end() ? &*found : &devices.emplace_back(OutputDevice{field, {}});
    } else {
      format.*formatFields[number - 3] = std::move(field);
    }
  }

  // An eleventh field, when it is there and ended, holds the device's traits;
  // lines without it keep their meaning.
  size_t bar = line.find('|', start);
  if (bar != std::string::npos) format.traits = line.substr(start, bar - start);

  // The working folder's profiles.txt comes first when it is the user's own,
  // and a folder the user unpacked could otherwise run its own "./payload".
  // (An empty converter runs nothing; the job says it could not run it.)
  if (!format.exe.empty() && !IsProgramName(format.exe)) return LeftOut{LeftOut::Field::Converter, format.exe};
  if (!IsPlainExtension(format.ext)) return LeftOut{LeftOut::Field::Extension, format.ext};
  for (const OutputFormat& existing : device->formats) {
    if (existing.sameTexts(format)) return std::nullopt;
  }
  device->formats.push_back(std::move(format));
  return std::nullopt;
}

// Whether the working folder's profiles.txt may be used; when not, why
// (left empty when there is none). Its commands run with the user's rights,
// so only a file nobody else can have written counts: the user's own,
// writable by neither its group nor others, in a folder only the user (or
// root) can change, since whoever can write the folder can replace the file.
// Checked on the opened file (O_NOFOLLOW: a link, wherever it points, is
// refused) and on the open folder, so a name swapped meanwhile cannot pass;
// the folder being the user's alone, the file read next by its name is the
// one checked.
bool WorkingFolderFileTrusted(std::string& why) {
  why.clear();
  int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return false;
  // O_NONBLOCK: a pipe planted under the name must not stall the start.
  int fd = ::openat(folder, "profiles.txt", O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  int openErrno = errno;
  struct stat file {};
  struct stat dir {};
  bool examined = fd >= 0 && ::fstat(fd, &file) == 0 && ::fstat(folder, &dir) == 0;
  if (fd >= 0) ::close(fd);
  ::close(folder);
  const uid_t me = ::geteuid();
  if (fd < 0) {
    if (openErrno == ELOOP)
      why = "it is a symbolic link";
    else if (openErrno != ENOENT)
      why = std::string("it cannot be opened: ") + std::strerror(openErrno);
  } else if (!examined) {
    why = "it cannot be examined";
  } else if (!S_ISREG(file.st_mode)) {
    why = "it is not a regular file";
  } else if (file.st_uid != me) {
    why = "it belongs to user " + std::to_string(file.st_uid) + ", not to you";
  } else if (file.st_mode & (S_IWGRP | S_IWOTH)) {
    why = "its group or others may write it";
  } else if (dir.st_uid != me && dir.st_uid != 0) {
    why = "its folder belongs to user " + std::to_string(dir.st_uid) + ", who may replace it";
  } else if (dir.st_mode & (S_IWGRP | S_IWOTH)) {
    why = "its folder's group or others may write the folder";
  } else {
    return true;
  }
  return false;
}

bool IsReadableFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream probe(path, std::ios::binary);
  return probe.is_open();
}

std::filesystem::path ExecutableFolder() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
}

}  // namespace

void ReadProfiles(std::istream& in, std::vector<Manufacturer>& manufacturers) {
  // Whole lines, however long: a fixed-size read would cut a long command in
  // two and turn its tail into a bogus manufacturer.
  std::string line;
  std::string badConverters;
  std::string badExtensions;
  for (size_t number = 1; std::getline(in, line); ++number) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    std::optional<LeftOut> left = ReadLine(line, manufacturers);
    if (!left) continue;
    const bool converter = left->field == LeftOut::Field::Converter;
    DebugLog(LOG_GENERAL, "ReadProfiles: line %zu left out, %s [%s] is not %s", number,
             converter ? "converter" : "extension", left->text.c_str(),
             converter ? "a program name" : "1 to 8 letters and digits");
    (converter ? badConverters : badExtensions) += "\n" + Configuration::GetText("MSG_PROFILE_LINE", "line") + " " +
                                                   std::to_string(number) + ": \"" + left->text + "\"";
  }
  if (!badConverters.empty()) {
    ShowWarning("%s%s",
                Configuration::GetText("MSG_CONVERTER_NOT_A_NAME",
                                       "A converter in profiles.txt must be a program name without a folder "
                                       "(it is looked for in 3rdparty/ beside Norvale, then on PATH). "
                                       "These formats are left out:")
                    .c_str(),
                badConverters.c_str());
  }
  if (!badExtensions.empty()) {
    ShowWarning("%s%s",
                Configuration::GetText("MSG_EXTENSION_NOT_PLAIN",
                                       "A file format (ext) in profiles.txt must be the output file's extension "
                                       "without the dot: 1 to 8 letters and digits. These formats are left out:")
                    .c_str(),
                badExtensions.c_str());
  }
}

std::optional<std::string> FindProfilesFile() {
  // The working folder's copy, when nobody else can have written it.
  std::string why;
  if (WorkingFolderFileTrusted(why)) {
    DebugLog(LOG_GENERAL, "FindProfilesFile: reading profiles.txt in the working folder");
    return "profiles.txt";
  }
  if (!why.empty())
    DebugLog(LOG_GENERAL, "FindProfilesFile: profiles.txt in the working folder not used: %s", why.c_str());

  // Then the user's own, then the shipped one: beside the running program (a
  // build run as it is), else the installed data folder.
  std::vector<std::filesystem::path> candidates;
  if (std::optional<std::string> config = platform::GetUserFolder(platform::UserFolder::Config))
    candidates.push_back(std::filesystem::path(*config) / "Norvale" / "profiles.txt");
  std::filesystem::path beside = ExecutableFolder();
  if (!beside.empty()) candidates.push_back(beside / "profiles.txt");
  candidates.push_back(std::filesystem::path(NORVALE_DATA_DIR) / "profiles.txt");

  for (const std::filesystem::path& candidate : candidates) {
    if (IsReadableFile(candidate)) {
      DebugLog(LOG_GENERAL, "FindProfilesFile: reading %s", candidate.c_str());
      return candidate.string();
    }
  }
  return std::nullopt;
}
