#include "platform/ProbeServerMediaProbe.h"

#include "platform/ProbeText.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <signal.h>

#include <chrono>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// The length line: at most this many digits, then "\n".
constexpr size_t kMaxHeaderBytes = 12;

std::string HowItEnded(const ExitStatus& status) {
  if (status.signaled) {
    const std::string name = SignalName(status.signal);
    return "the probe crashed (" + (name.empty() ? "signal " + std::to_string(status.signal) : name) + ")";
  }
  return "the probe ended with exit code " + std::to_string(status.code) + " before it answered";
}

// The helper's answer for a file it could not read: the libraries' error
// lines and the reason, joined as ffprobe's error output is. Empty when the
// answer is a description.
std::string ReadError(const std::string& answer) {
  if (answer.find("{\"error\":") != 0) return {};
  const QJsonObject error = QJsonDocument::fromJson(QByteArray(answer.data(), static_cast<qsizetype>(answer.size())))
                                .object()
                                .value(QLatin1String("error"))
                                .toObject();
  std::string why;
  for (const QJsonValue& line : error.value(QLatin1String("messages")).toArray()) {
    if (!why.empty()) why += "; ";
    why += line.toString().toStdString();
  }
  const std::string message = error.value(QLatin1String("message")).toString().toStdString();
  if (!message.empty()) why += (why.empty() ? "" : "; ") + message;
  return why.empty() ? "the probe could not read the file" : why;
}

}  // namespace

struct ProbeServerMediaProbe::Helper {
  std::unique_ptr<Process> process;
  std::vector<char> chunk = std::vector<char>(64 * 1024);
};

ProbeServerMediaProbe::ProbeServerMediaProbe(std::string helperPath, int timeoutMs, ProcessFactory& processes)
    : helperPath_(std::move(helperPath)), timeoutMs_(timeoutMs), processes_(processes) {}

// The idle helpers' processes are ended with them.
ProbeServerMediaProbe::~ProbeServerMediaProbe() = default;

std::unique_ptr<ProbeServerMediaProbe::Helper> ProbeServerMediaProbe::take(bool fresh, std::string* error) {
  if (!fresh) {
    MutexLock hold(lock_);
    while (!idle_.empty()) {
      std::unique_ptr<Helper> helper = std::move(idle_.back());
      idle_.pop_back();
      // A helper dies with the thread that started it (the parent-death
      // signal is per thread), so an idle one may be gone: a fresh one then.
      if (helper->process->waitForExit(0) == Process::WaitResult::Timeout) return helper;
    }
  }
  auto helper = std::make_unique<Helper>();
  helper->process = processes_.create();
  helper->process->pipeInput();
  std::string startError;
  if (!helper->process->start({helperPath_}, &startError)) {
    if (error) *error = "could not start " + helperPath_ + ": " + startError;
    return nullptr;
  }
  return helper;
}

void ProbeServerMediaProbe::putBack(std::unique_ptr<Helper> helper) {
  MutexLock hold(lock_);
  if (idle_.size() < kMaxIdleHelpers) idle_.push_back(std::move(helper));
}

ProbeServerMediaProbe::Outcome ProbeServerMediaProbe::ask(Helper& helper, const std::string& path, std::string* answer,
                                                          std::string* error, const ProbeWatch& watch) {
  Process& process = *helper.process;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs_);
  const std::string request = path + '\0';
  std::string writeError;
  if (!process.writeInput(request.data(), request.size(), timeoutMs_, &writeError)) {
    *error = "could not ask the probe: " + writeError;
    return Outcome::Gone;
  }

  std::string received;
  auto drain = [&] {
    int n;
    while ((n = process.readOutput(helper.chunk.data(), static_cast<int>(helper.chunk.size()))) > 0) {
      received.append(helper.chunk.data(), static_cast<size_t>(n));
    }
  };
  WatchedWait watched(watch);
  size_t length = 0;
  size_t bodyStart = 0;  // 0 until the length line is complete
  for (;;) {
    drain();
    if (bodyStart == 0) {
      const size_t eol = received.find('\n');
      const size_t digits = eol == std::string::npos ? received.size() : eol;
      if (received.find_first_not_of("0123456789", 0) < digits || digits > kMaxHeaderBytes ||
          (eol != std::string::npos && digits == 0)) {
        *error = "the probe answered with something unreadable";
        return Outcome::Failed;
      }
      if (eol != std::string::npos) {
        length = std::stoull(received.substr(0, eol));
        bodyStart = eol + 1;
        if (length > kMaxAnswerBytes) {
          *error = "the probe's answer is larger than " + std::to_string(kMaxAnswerBytes) + " bytes";
          return Outcome::Failed;
        }
      }
    }
    if (bodyStart != 0 && received.size() >= bodyStart + length) {
      if (received.size() > bodyStart + length) {
        *error = "the probe said more than it was asked";
        return Outcome::Failed;
      }
      *answer = received.substr(bodyStart);
      return Outcome::Answered;
    }

    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      *error = "the probe gave no answer within " + LimitText(timeoutMs_);
      return Outcome::Failed;
    }
    const Process::WaitResult wait = process.waitForEvent(watched.sliceMs(left));
    if (watched.cancelled()) {
      // The helper is busy with this file; it is ended, not put back.
      *error = "stopped";
      return Outcome::Failed;
    }
    if (wait == Process::WaitResult::Failed) {
      *error = "lost track of the probe";
      return Outcome::Failed;
    }
    if (wait == Process::WaitResult::Exited) {
      drain();  // what it wrote before it ended may still complete the answer
      if (bodyStart == 0 || received.size() < bodyStart + length) {
        *error = HowItEnded(process.exitStatus());
        // SIGKILL is what a helper gets when the thread that started it
        // ends, which may be just now, with the request in its pipe: the
        // file is not to blame before a second helper fails on it too.
        return process.exitStatus().signaled && process.exitStatus().signal == SIGKILL ? Outcome::Gone
                                                                                       : Outcome::Failed;
      }
    }
  }
}

std::optional<MediaInfo> ProbeServerMediaProbe::probe(const std::string& path, std::string* error,
                                                      const ProbeWatch& watch) {
  if (helperPath_.empty()) return ProbeFailure(error, "norvale-probe was not found");
  if (path.find('\0') != std::string::npos) return ProbeFailure(error, "the file name holds a zero byte");

  std::string answer;
  std::string why;
  // A helper that went away while idle is replaced once, silently: the
  // request never reached it (or never had the chance to be answered). The
  // replacement is started here rather than taken from the idle ones: a
  // thread's end reaches its helper a moment after join() returns, so the
  // other idle helpers of ended threads may be dying as well.
  for (int attempt = 0;; ++attempt) {
    std::unique_ptr<Helper> helper = take(attempt > 0, &why);
    if (!helper) return ProbeFailure(error, why);
    const Outcome outcome = ask(*helper, path, &answer, &why, watch);
    if (outcome == Outcome::Answered) {
      putBack(std::move(helper));
      break;
    }
    helper->process->end(0);  // nothing of the helper's is worth a graceful end
    if (outcome == Outcome::Failed || attempt > 0) return ProbeFailure(error, why);
  }

  if (std::string failed = ReadError(answer); !failed.empty()) return ProbeFailure(error, failed);
  std::string parseError;
  std::optional<MediaInfo> info = ParseProbeJson(answer, &parseError);
  if (!info) return ProbeFailure(error, parseError);
  return info;
}

}  // namespace platform
