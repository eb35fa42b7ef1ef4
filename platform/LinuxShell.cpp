#include "platform/ChildSignals.h"
#include "platform/Process.h"
#include "platform/Shell.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>

#include <poll.h>
#include <sys/syscall.h>

#include <atomic>
#include <cerrno>
#include <thread>

namespace platform {
namespace {

// The child's side of a start: nothing of Norvale's is inherited (standard
// streams on /dev/null, no other descriptors, no blocked or ignored signals),
// then the program. Only async-signal-safe calls: it runs between fork and
// exec.
[[noreturn]] void ExecInChild(const std::string& program, std::vector<char*>& args) {
  int devnull = ::open("/dev/null", O_RDWR);
  if (devnull >= 0) {
    ::dup2(devnull, 0);
    ::dup2(devnull, 1);
    ::dup2(devnull, 2);
  }
  ::close_range(3, ~0U, 0);
  ResetSignalsForExec();
  ::execv(program.c_str(), args.data());
  ::_exit(127);
}

class LinuxShell : public Shell {
 public:
  bool open(const std::string& target) override { return SpawnDetached({"xdg-open", target}); }

  bool openReporting(const std::string& target, std::function<void(const std::string&)> onFailure) override {
    pid_t pid = StartChild({"xdg-open", target});
    if (pid <= 0) return false;
    // xdg-open may run the player itself (no desktop environment), so it is
    // waited for on a thread of its own, which also reaps it.
    std::thread([pid, onFailure = std::move(onFailure)] {
      std::optional<int> status = ExitWithin(pid, 2000);
      if (status && *status != 0 && onFailure) {
        std::string reason = XdgOpenFailure(*status);
        if (QCoreApplication* app = QCoreApplication::instance())
          QMetaObject::invokeMethod(
              app, [onFailure, reason] { onFailure(reason); }, Qt::QueuedConnection);
      }
      if (!status) {
        int ignored = 0;
        while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
        }
      }
    }).detach();
    return true;
  }

 private:
  // Starts a program as a child in a session of its own, input and output
  // on /dev/null; its pid, or 0.
  static pid_t StartChild(const std::vector<std::string>& argv) {
    std::string program = FindProgram(argv[0]);
    if (program.empty()) return 0;
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) return 0;
    if (pid == 0) {
      ::setsid();
      ExecInChild(program, args);
    }
    return pid;
  }

  // The exit status of child pid if it ends within ms (128 + the signal for
  // a signal), reaped; nullopt while it still runs.
  static std::optional<int> ExitWithin(pid_t pid, int ms) {
    int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
      pollfd p{pidfd, POLLIN, 0};
      int r;
      while ((r = ::poll(&p, 1, ms)) < 0 && errno == EINTR) {
      }
      ::close(pidfd);
      if (r == 0) return std::nullopt;
    }
    int status = 0;
    pid_t r;
    while ((r = ::waitpid(pid, &status, pidfd >= 0 ? 0 : WNOHANG)) < 0 && errno == EINTR) {
    }
    if (r != pid) return std::nullopt;  // no pidfd: only an immediate end is seen
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
  }

  std::optional<std::string> defaultApplication(const std::string& mimeType) override {
    auto process = GetProcessFactory().create();
    std::string error;
    if (!process->start({"xdg-mime", "query", "default", mimeType}, &error)) return std::nullopt;
    std::string out;
    char buffer[1024];
    for (int i = 0; i < 100; ++i) {  // xdg-mime answers at once; give it 10 s at most
      bool exited = process->waitForExit(100) == Process::WaitResult::Exited;
      while (int n = process->readOutput(buffer, sizeof buffer)) out.append(buffer, static_cast<size_t>(n));
      if (exited) break;
    }
    if (!process->exitStatus().exited || process->exitStatus().code != 0) {
      process->end(0);
      return std::nullopt;
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) out.pop_back();
    return out;
  }
};

LinuxShell linuxShell;
std::atomic<Shell*> currentShell{&linuxShell};

}  // namespace

Shell& GetShell() { return *currentShell.load(std::memory_order_acquire); }

void SetShell(Shell* shell) { currentShell.store(shell ? shell : &linuxShell, std::memory_order_release); }

std::string XdgOpenFailure(int exitStatus) {
  switch (exitStatus) {
    case 2:
      return "It does not exist (any more).";
    case 3:
      return "No program to open it was found. Installing a video player (or a desktop environment) provides one.";
    case 4:
      return "The program set to open it failed, or none is set for this type of file.";
    case 127:
      return "xdg-open could not be run.";
    default:
      return "xdg-open ended with status " + std::to_string(exitStatus) + ".";
  }
}

bool SpawnDetached(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::string program = FindProgram(argv[0]);
  if (program.empty()) return false;
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // Double fork: the grandchild is adopted by init, so nobody has to reap it.
  pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    ::setsid();
    if (::fork() != 0) ::_exit(0);
    ExecInChild(program, args);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

}  // namespace platform
