#include "platform/Process.h"
#include "platform/Shell.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace platform {
namespace {

class LinuxShell : public Shell {
 public:
  bool open(const std::string& target) override { return SpawnDetached({"xdg-open", target}); }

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
    int devnull = ::open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      ::dup2(devnull, 0);
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
    }
    ::close_range(3, ~0U, 0);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execv(program.c_str(), args.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

}  // namespace platform
