/*
 * Works out how the converter is run: ProgramFolder locates the running executable, FindConverter
 * prefers a bundled copy under that folder's "3rdparty/" before searching PATH, and
 * BuildConverterArguments turns a command template into an argument vector headed by the path
 * found.
 */
#include "engine/ConverterCommand.h"

#include "core/CommandLine.h"
#include "platform/Process.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string_view>
#include <utility>

std::string ProgramFolder() {
  std::array<char, 4096> buffer{};
  // readlink writes no terminating zero, so the string is built from the n bytes it reports.
  ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  std::string path(buffer.data(), static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  // Keeps the slash: "/opt/app/bin/tool" gives "/opt/app/bin/".
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FindConverter(const std::string& exe, const std::string& programFolder) {
  // Never a path: a profile (perhaps one lying in the working directory)
  // picks which program runs only by name.
  if (!IsProgramName(exe)) return {};
  if (!programFolder.empty()) {
    std::string bundled = programFolder + "3rdparty/" + exe;
    struct stat st {};
    // The S_ISREG test is needed because a directory also passes the X_OK check.
    if (::stat(bundled.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(bundled.c_str(), X_OK) == 0) {
      return bundled;
    }
  }
  return platform::FindProgram(exe);
}

std::string SubstitutePlaceholders(const std::string& argument, const std::string& input, const std::string& output,
                                   const std::string& videoFilters) {
  const std::pair<std::string_view, const std::string*> placeholders[] = {
      {"@INPUT@", &input}, {"@OUTPUT@", &output}, {"@VIDEOFILTERS@", &videoFilters}};
  std::string out;
  size_t pos = 0;
  // Each position is tested against every placeholder, and inserted values are never scanned
  // again. For example, "-i@INPUT@" with input "a@OUTPUT@" gives "-ia@OUTPUT@".
  while (pos < argument.size()) {
    bool replaced = false;
    for (const auto& [name, value] : placeholders) {
      if (argument.compare(pos, name.size(), name) == 0) {
        out += *value;
        pos += name.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += argument[pos++];
  }
  return out;
}

std::optional<std::vector<std::string>> BuildConverterArguments(const std::string& converterPath,
                                                                const std::string& cmd, const std::string& input,
                                                                const std::string& output, const ConversionPlan& plan) {
  auto split = SplitArguments(cmd);
  if (!split) return std::nullopt;
  std::vector<std::string> argv;
  argv.reserve(split->size() + plan.maps.size() + plan.audioOptions.size() + 1);
  argv.push_back(converterPath);
  for (const std::string& argument : *split) {
    // Only an argument that is exactly the marker expands. "x@MAPS@" passes through
    // SubstitutePlaceholders unchanged.
    if (argument == "@MAPS@") {
      argv.insert(argv.end(), plan.maps.begin(), plan.maps.end());
    } else if (argument == "@AUDIOOPTIONS@") {
      argv.insert(argv.end(), plan.audioOptions.begin(), plan.audioOptions.end());
    } else {
      argv.push_back(SubstitutePlaceholders(argument, input, output, plan.videoFilters));
    }
  }
  return argv;
}
