#include "profiles/ProfileDatabase.h"

#include "BuildInfo.h"
#include "core/CommandLine.h"
#include "core/Configuration.h"
#include "core/DebugLog.h"
#include "core/SysUtils.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

namespace {

constexpr size_t kProfileFields = 10;

// Adds one line to the tree. When its format names a converter that is not
// a plain program name, the format is left out and the converter returned.
std::optional<std::string> ReadLine(const std::string& line, std::vector<Manufacturer>& manufacturers) {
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

  // profiles.txt is read from the working directory first, so a folder the
  // user merely works in could otherwise run its own "./payload". (An empty
  // converter runs nothing; the job says it could not run it.)
  if (!format.exe.empty() && !IsProgramName(format.exe)) return format.exe;
  for (const OutputFormat& existing : device->formats) {
    if (existing.sameTexts(format)) return std::nullopt;
  }
  device->formats.push_back(std::move(format));
  return std::nullopt;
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
  std::string refused;
  for (size_t number = 1; std::getline(in, line); ++number) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    std::optional<std::string> converter = ReadLine(line, manufacturers);
    if (!converter) continue;
    DebugLog(LOG_GENERAL, "ReadProfiles: line %zu left out, converter [%s] is not a program name", number,
             converter->c_str());
    refused += "\n" + Configuration::GetText("MSG_PROFILE_LINE", "line") + " " + std::to_string(number) + ": \"" +
               *converter + "\"";
  }
  if (!refused.empty()) {
    ShowWarning("%s%s",
                Configuration::GetText("MSG_CONVERTER_NOT_A_NAME",
                                       "A converter in profiles.txt must be a program name without a folder "
                                       "(it is looked for in 3rdparty/ beside Norvale, then on PATH). "
                                       "These formats are left out:")
                    .c_str(),
                refused.c_str());
  }
}

std::optional<std::string> FindProfilesFile() {
  std::vector<std::filesystem::path> candidates = {"profiles.txt"};
  std::filesystem::path beside = ExecutableFolder();
  if (!beside.empty()) candidates.push_back(beside / "profiles.txt");
  candidates.push_back(std::filesystem::path(NORVALE_DATA_DIR) / "profiles.txt");

  for (const std::filesystem::path& candidate : candidates) {
    if (IsReadableFile(candidate)) return candidate.string();
  }
  return std::nullopt;
}
