/*
 * Runs the converter with "-version" and turns what it prints into a ConverterInfo.
 * ParseConverterVersion only reads text, and ProbeConverter passes it output only from a run that
 * finished with exit code 0 within the time limit.
 */
#include "ui/dialogs/ConverterVersion.h"

#include "core/DebugLog.h"
#include "platform/Process.h"

#include <sstream>

ConverterInfo ParseConverterVersion(const std::string& output) {
  ConverterInfo info;
  std::istringstream lines(output);
  std::string line;
  if (!std::getline(lines, line)) return info;
  const std::string prefix = "ffmpeg version ";
  if (line.rfind(prefix, 0) != 0) return info;
  std::string rest = line.substr(prefix.size());
  info.version = rest.substr(0, rest.find_first_of(" \t\r"));
  info.found = !info.version.empty();
  if (!info.found) return info;
  const std::string configuration = "configuration:";
  // Only the first "configuration:" line is kept; if none follows, found stays true with an empty
  // configuration.
  while (std::getline(lines, line)) {
    if (line.rfind(configuration, 0) == 0) {
      info.configuration = line.substr(configuration.size());
      break;
    }
  }
  return info;
}

ConverterInfo ProbeConverter(const std::string& program, int timeoutMs) {
  auto process = platform::GetProcessFactory().create();
  std::string error;
  if (!process->start({program, "-version"}, &error)) {
    DebugLog(LOG_GENERAL, "ProbeConverter: could not start [%s]: %s", program.c_str(), error.c_str());
    return {};
  }
  std::string output;
  char buffer[4096];
  bool exited = false;
  // Polls in 100 ms steps, so the default 3000 gives at most 30 waits; output is drained after
  // every wait. A timeout of 0 or less never enters the loop and counts as a hang.
  for (int waited = 0; !exited && waited < timeoutMs; waited += 100) {
    exited = process->waitForExit(100) == platform::Process::WaitResult::Exited;
    while (int n = process->readOutput(buffer, sizeof buffer)) output.append(buffer, static_cast<size_t>(n));
  }
  if (!exited) {
    DebugLog(LOG_GENERAL, "ProbeConverter: [%s] did not answer in time", program.c_str());
    process->end(0);
    return {};
  }
  platform::ExitStatus status = process->exitStatus();
  // A process that did not exit normally, or exited with a non-zero code, is not found even if its
  // output would parse.
  if (!status.exited || status.code != 0) return {};
  return ParseConverterVersion(output);
}
