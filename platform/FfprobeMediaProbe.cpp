#include "platform/FfprobeMediaProbe.h"

#include "platform/ProbeText.h"
#include "platform/Process.h"

#include <chrono>
#include <memory>
#include <vector>

namespace platform {
namespace {

// Error lines kept for the reason; the fatal one is the last.
constexpr size_t kMaxMessageLines = 4;

// Standard output and standard error share the pipe. With "-v error" the
// error lines come before or after the JSON object, which begins with a "{"
// at the start of a line (an error line begins with "file:" or "[demuxer @")
// and ends with the last "}". What lies outside it is the messages.
void SplitOutput(const std::string& output, std::string* json, std::string* messages) {
  size_t begin = output.rfind('{', 0) == 0 ? 0 : output.find("\n{");
  if (begin != std::string::npos && output[begin] == '\n') ++begin;
  size_t end = begin == std::string::npos ? std::string::npos : output.rfind('}');
  std::string outside;
  if (end == std::string::npos || end < begin) {
    json->clear();
    outside = output;
  } else {
    *json = output.substr(begin, end - begin + 1);
    outside = output.substr(0, begin) + "\n" + output.substr(end + 1);
  }

  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos <= outside.size()) {
    size_t eol = outside.find('\n', pos);
    if (eol == std::string::npos) eol = outside.size();
    std::string line = outside.substr(pos, eol - pos);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) lines.push_back(std::move(line));
    pos = eol + 1;
  }
  messages->clear();
  size_t first = lines.size() > kMaxMessageLines ? lines.size() - kMaxMessageLines : 0;
  if (first > 0) *messages = "…";
  for (size_t i = first; i < lines.size(); ++i) {
    if (!messages->empty()) *messages += "; ";
    *messages += lines[i];
  }
}

}  // namespace

FfprobeMediaProbe::FfprobeMediaProbe(std::string ffprobePath, int timeoutMs)
    : ffprobePath_(std::move(ffprobePath)), timeoutMs_(timeoutMs) {}

std::optional<MediaInfo> FfprobeMediaProbe::probe(const std::string& path, std::string* error,
                                                  const ProbeWatch& watch) {
  using Clock = std::chrono::steady_clock;
  if (ffprobePath_.empty()) return ProbeFailure(error, "ffprobe was not found");
  // "file:" so that a name such as "a:b.mkv" or "concat:…" is never read as
  // a protocol.
  const std::vector<std::string> argv = {ffprobePath_, "-v",           "error",         "-print_format",
                                         "json",       "-show_format", "-show_streams", "file:" + path};
  std::unique_ptr<Process> process = GetProcessFactory().create();
  std::string startError;
  if (!process->start(argv, &startError))
    return ProbeFailure(error, "could not start " + ffprobePath_ + ": " + startError);

  std::string output;
  std::vector<char> chunk(64 * 1024);
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs_);
  // Reads what is waiting; false when ffprobe wrote more than any
  // description needs.
  auto readAvailable = [&] {
    int n;
    while ((n = process->readOutput(chunk.data(), static_cast<int>(chunk.size()))) > 0) {
      output.append(chunk.data(), static_cast<size_t>(n));
      if (output.size() > kMaxOutputBytes) return false;
    }
    return true;
  };
  WatchedWait watched(watch);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      process->end(0);  // nothing of ffprobe's is worth a graceful end
      return ProbeFailure(error, "ffprobe gave no answer within " + LimitText(timeoutMs_));
    }
    // One wait for output or the end, as the workers wait for the converter.
    const Process::WaitResult wait = process->waitForEvent(watched.sliceMs(left));
    if (watched.cancelled()) {
      process->end(0);
      return ProbeFailure(error, "stopped");
    }
    if (wait == Process::WaitResult::Failed) {
      process->end(0);
      return ProbeFailure(error, "lost track of ffprobe");
    }
    if (!readAvailable()) {
      process->end(0);
      return ProbeFailure(error, "ffprobe wrote more than " + std::to_string(kMaxOutputBytes) + " bytes");
    }
    if (wait == Process::WaitResult::Exited) break;
  }

  std::string json;
  std::string messages;
  SplitOutput(output, &json, &messages);
  const std::string because = messages.empty() ? std::string() : ": " + messages;
  const ExitStatus status = process->exitStatus();
  if (status.signaled) {
    const std::string name = SignalName(status.signal);
    return ProbeFailure(
        error, "ffprobe was ended by signal " + (name.empty() ? std::to_string(status.signal) : name) + because);
  }
  if (!status.exited || status.code != 0) {
    if (!messages.empty()) return ProbeFailure(error, messages);
    return ProbeFailure(error, "ffprobe failed with exit code " + std::to_string(status.code));
  }
  if (json.empty()) return ProbeFailure(error, "ffprobe wrote no description" + because);
  std::string parseError;
  std::optional<MediaInfo> info = ParseProbeJson(json, &parseError);
  if (!info) return ProbeFailure(error, parseError + because);
  return info;
}

}  // namespace platform
