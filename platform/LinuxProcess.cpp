// Child processes with fork/exec rather than QProcess: a worker thread needs a
// plain blocking wait with a time-out and non-blocking reads without an event
// loop, a process group of its own, and a parent-death signal set in the child
// between fork and exec.
#include "platform/Process.h"

#include "platform/ChildSignals.h"
#include "platform/ErrorText.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace platform {
namespace {

// Waits at most timeoutMs for a pidfd to become readable, which it does once
// its process has ended, reaped or not: poll's answer (-1 on failure).
int PollPidFd(int pidFd, int timeoutMs) {
  pollfd p{pidFd, POLLIN, 0};
  int r;
  do {
    r = ::poll(&p, 1, timeoutMs);
  } while (r < 0 && errno == EINTR);
  return r;
}

// Process groups of live children, for KillAllChildren (which must be
// async-signal-safe, hence a fixed table of atomics instead of a container).
constexpr int kMaxTracked = 64;
std::array<std::atomic<pid_t>, kMaxTracked> trackedGroups{};

void track(pid_t pgid) {
  for (auto& slot : trackedGroups) {
    pid_t expected = 0;
    if (slot.compare_exchange_strong(expected, pgid)) return;
  }
}

void untrack(pid_t pgid) {
  for (auto& slot : trackedGroups) {
    pid_t expected = pgid;
    if (slot.compare_exchange_strong(expected, 0)) return;
  }
}

bool isExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

class LinuxProcess : public Process {
 public:
  ~LinuxProcess() override {
    if (pid_ > 0 && !reaped_) {
      end(0);
    }
    if (outFd_ >= 0) ::close(outFd_);
    if (inFd_ >= 0) ::close(inFd_);
    if (pidFd_ >= 0) ::close(pidFd_);
    if (wakeFd_ >= 0) ::close(wakeFd_);
  }

  bool start(const std::vector<std::string>& argv, std::string* error) override {
    if (argv.empty()) return fail(error, "empty command");
    std::string program = FindProgram(argv[0]);
    if (program.empty()) return fail(error, ErrnoText(ENOENT));

    int out[2];
    int status[2];
    int in[2] = {-1, -1};
    if (::pipe2(out, O_CLOEXEC) != 0) return fail(error, ErrnoText(errno));
    if (::pipe2(status, O_CLOEXEC) != 0) {
      int e = errno;
      ::close(out[0]);
      ::close(out[1]);
      return fail(error, ErrnoText(e));
    }
    if (pipeInput_ && ::pipe2(in, O_CLOEXEC) != 0) {
      int e = errno;
      for (int fd : {out[0], out[1], status[0], status[1]}) ::close(fd);
      return fail(error, ErrnoText(e));
    }

    // Everything the child needs is prepared before fork: after it, in a
    // threaded program, only async-signal-safe calls are allowed.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t parent = ::getpid();

    pid_t pid = ::fork();
    if (pid < 0) {
      int e = errno;
      for (int fd : {out[0], out[1], status[0], status[1], in[0], in[1]})
        if (fd >= 0) ::close(fd);
      return fail(error, ErrnoText(e));
    }
    if (pid == 0) {
      ::setpgid(0, 0);
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(127);  // the parent died before prctl took effect
      ResetSignalsForExec();
      if (in[0] >= 0) {
        ::dup2(in[0], 0);
      } else {
        int devnull = ::open("/dev/null", O_RDONLY);
        if (devnull >= 0) ::dup2(devnull, 0);
      }
      ::dup2(out[1], 1);
      ::dup2(out[1], 2);
      ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
      for (int fd : passed_) ::fcntl(fd, F_SETFD, 0);
      ::execv(program.c_str(), args.data());
      int e = errno;
      [[maybe_unused]] ssize_t w = ::write(status[1], &e, sizeof e);
      ::_exit(127);
    }

    ::setpgid(pid, pid);  // also here, so the group exists whoever runs first
    ::close(out[1]);
    ::close(status[1]);
    if (in[0] >= 0) ::close(in[0]);
    int childErrno = 0;
    ssize_t n;
    do {
      n = ::read(status[0], &childErrno, sizeof childErrno);
    } while (n < 0 && errno == EINTR);
    ::close(status[0]);
    pid_ = pid;
    if (n == static_cast<ssize_t>(sizeof childErrno)) {
      ::close(out[0]);
      if (in[1] >= 0) ::close(in[1]);
      int st = 0;
      ::waitpid(pid, &st, 0);
      reaped_ = true;
      return fail(error, ErrnoText(childErrno));
    }
    outFd_ = out[0];
    ::fcntl(outFd_, F_SETFL, ::fcntl(outFd_, F_GETFL) | O_NONBLOCK);
    if (in[1] >= 0) {
      inFd_ = in[1];
      ::fcntl(inFd_, F_SETFL, ::fcntl(inFd_, F_GETFL) | O_NONBLOCK);
    }
    pidFd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    track(pid);
    return true;
  }

  WaitResult waitForExit(int timeoutMs) override {
    if (pid_ <= 0) return WaitResult::Failed;
    if (reaped_) return WaitResult::Exited;
    if (reap(WNOHANG)) return WaitResult::Exited;
    if (pidFd_ >= 0) {
      if (PollPidFd(pidFd_, timeoutMs) < 0) return WaitResult::Failed;
    } else {
      // Kernels without pidfd: poll the child's state in small steps.
      auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
      while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (reap(WNOHANG)) return WaitResult::Exited;
      }
    }
    return reap(WNOHANG) ? WaitResult::Exited : WaitResult::Timeout;
  }

  WaitResult waitForEvent(int timeoutMs) override {
    if (pid_ <= 0) return WaitResult::Failed;
    if (reaped_) return WaitResult::Exited;
    // One poll over the output pipe, the process and the wake-up: the caller
    // sleeps until one of them has something to say, never a fixed step.
    pollfd fds[3];
    nfds_t count = 0;
    int outIndex = -1, pidIndex = -1, wakeIndex = -1;
    if (outFd_ >= 0 && !outputEnded_) {
      outIndex = static_cast<int>(count);
      fds[count++] = {outFd_, POLLIN, 0};
    }
    if (pidFd_ >= 0) {
      pidIndex = static_cast<int>(count);
      fds[count++] = {pidFd_, POLLIN, 0};
    }
    if (wakeFd_ >= 0) {
      wakeIndex = static_cast<int>(count);
      fds[count++] = {wakeFd_, POLLIN, 0};
    }
    // Without a pidfd (kernels before 5.3) the end is only seen by looking,
    // so the sleep is cut into short steps.
    int step = pidFd_ >= 0 ? timeoutMs : (timeoutMs < 0 || timeoutMs > 20 ? 20 : timeoutMs);
    int r;
    do {
      r = ::poll(fds, count, step);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return WaitResult::Failed;
    if (pidIndex >= 0 ? (fds[pidIndex].revents & POLLIN) && reap(WNOHANG) : reap(WNOHANG)) return WaitResult::Exited;
    if (wakeIndex >= 0 && (fds[wakeIndex].revents & POLLIN)) {
      uint64_t value = 0;
      [[maybe_unused]] ssize_t n = ::read(wakeFd_, &value, sizeof value);
      return WaitResult::Interrupted;
    }
    if (outIndex >= 0 && (fds[outIndex].revents & (POLLIN | POLLHUP | POLLERR))) {
      if (fds[outIndex].revents & POLLIN) return WaitResult::Output;
      // The write end is closed and nothing is left: the pipe is not watched
      // again, or every later poll would return at once.
      outputEnded_ = true;
    }
    return WaitResult::Timeout;
  }

  void interrupt() override {
    if (wakeFd_ < 0) return;
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
  }

  int readOutput(char* buffer, int n) override { return ReadAvailable(outFd_, buffer, n); }

  void pipeInput() override { pipeInput_ = true; }
  void passDescriptor(int fd) override { passed_.push_back(fd); }

  bool writeInput(const char* data, size_t n, int timeoutMs, std::string* error) override {
    if (inFd_ < 0) return fail(error, "no input pipe");
    // A child that has gone away would answer the write with SIGPIPE, which
    // a test or a tool linking the platform may not ignore as Norvale does:
    // it is blocked in this thread for the write and taken back if raised.
    sigset_t pipe, old;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe, &old);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string why;
    bool raised = false;
    while (n > 0) {
      ssize_t w = ::write(inFd_, data, n);
      if (w > 0) {
        data += w;
        n -= static_cast<size_t>(w);
        continue;
      }
      if (w < 0 && errno == EINTR) continue;
      if (w < 0 && errno != EAGAIN) {
        raised = errno == EPIPE;
        why = ErrnoText(errno);
        break;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        why = "the input pipe stayed full";
        break;
      }
      pollfd p{inFd_, POLLOUT, 0};
      ::poll(&p, 1, static_cast<int>(left.count()));
    }
    if (raised) {
      const timespec now{0, 0};
      ::sigtimedwait(&pipe, nullptr, &now);
    }
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return why.empty() ? true : fail(error, why);
  }

  ExitStatus exitStatus() const override { return status_; }

  int pid() const override { return pid_; }

  // The group is only ever signalled while its leader is not reaped: a
  // zombie keeps its id, and so the group's, from being given to another
  // process. Reaping comes last.
  void end(int graceMs) override {
    if (pid_ <= 0 || reaped_) return;
    if (graceMs > 0) {
      ::kill(-pid_, SIGTERM);
      waitForLeaderEnd(graceMs);
    }
    // The leader if it is still running, and grandchildren left in the group.
    ::kill(-pid_, SIGKILL);
    reap(0);
  }

 private:
  static bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
  }

  // Whether the leader has ended (flags: WNOHANG to look, 0 to wait), left
  // unreaped.
  bool leaderEnded(int flags) {
    siginfo_t info{};
    int r;
    do {
      r = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT | flags);
    } while (r < 0 && errno == EINTR);
    return r == 0 && info.si_pid == pid_;
  }
  // Waits at most timeoutMs for the leader to end, without reaping it.
  void waitForLeaderEnd(int timeoutMs) {
    if (leaderEnded(WNOHANG)) return;
    if (pidFd_ >= 0) {
      PollPidFd(pidFd_, timeoutMs);
      return;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline && !leaderEnded(WNOHANG))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  bool reap(int flags) {
    if (reaped_) return true;
    // Seen ended first and taken off the list of groups KillAllChildren
    // signals, and only then reaped, so that it never signals a group whose
    // id may already be someone else's.
    if (!leaderEnded(flags)) return false;
    untrack(pid_);
    int st = 0;
    pid_t r;
    do {
      r = ::waitpid(pid_, &st, 0);
    } while (r < 0 && errno == EINTR);
    if (r != pid_) return false;
    reaped_ = true;
    if (WIFEXITED(st)) {
      status_.exited = true;
      status_.code = WEXITSTATUS(st);
    } else if (WIFSIGNALED(st)) {
      status_.signaled = true;
      status_.signal = WTERMSIG(st);
    }
    return true;
  }

  pid_t pid_ = -1;
  int outFd_ = -1;
  int inFd_ = -1;  // the write end of the child's standard input, with pipeInput()
  bool pipeInput_ = false;
  std::vector<int> passed_;  // descriptors the child keeps
  int pidFd_ = -1;
  // Created with the object, so interrupt() works before start() and from
  // any thread without a lock.
  int wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  bool outputEnded_ = false;
  bool reaped_ = false;
  ExitStatus status_;
};

class LinuxProcessFactory : public ProcessFactory {
 public:
  std::unique_ptr<Process> create() override { return std::make_unique<LinuxProcess>(); }
};

LinuxProcessFactory linuxFactory;

}  // namespace

ProcessFactory& GetProcessFactory() { return linuxFactory; }

void KillAllChildren() {
  for (auto& slot : trackedGroups) {
    pid_t g = slot.load();
    if (g > 0) ::kill(-g, SIGKILL);
  }
}

int LiveChildCount() {
  int n = 0;
  for (auto& slot : trackedGroups)
    if (slot.load() > 0) ++n;
  return n;
}

int ReadAvailable(int fd, char* buffer, int n) {
  if (n <= 0) return 0;
  std::memset(buffer, 0, static_cast<size_t>(n));
  if (fd < 0 || n < 2) return 0;
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP))) return 0;
  ssize_t r;
  do {
    r = ::read(fd, buffer, static_cast<size_t>(n - 1));
  } while (r < 0 && errno == EINTR);
  if (r <= 0) return 0;
  buffer[r] = '\0';
  return static_cast<int>(r);
}

std::string FindProgram(const std::string& name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return isExecutableFile(name) ? name : std::string{};
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t begin = 0;
  while (begin <= dirs.size()) {
    size_t end = dirs.find(':', begin);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(begin, end - begin);
    // An empty or relative entry means the working directory, which for a
    // program started in an unpacked archive or a shared folder is anyone's:
    // a "ffmpeg" lying there must not run instead of the system's.
    if (dir.empty() || dir.front() != '/') {
      begin = end + 1;
      continue;
    }
    std::string candidate = dir + "/" + name;
    if (isExecutableFile(candidate)) return candidate;
    begin = end + 1;
  }
  return {};
}

}  // namespace platform
