#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

struct ExitStatus {
  bool exited = false;  // ended by exit(); code is valid
  int code = -1;
  bool signaled = false;  // ended by a signal; signal is valid
  int signal = 0;
};

// One child process run without a shell: argv[0] is the program (searched on
// PATH when it holds no "/"), the rest are its arguments, passed unchanged.
// Standard output and standard error share one pipe, standard input is
// /dev/null (or a pipe, see pipeInput()). The child runs in a process group of
// its own, and is killed when the thread that started it goes away (so
// Norvale never leaves one behind).
class Process {
 public:
  // Output: something is waiting in the output pipe (or the pipe reached
  // its end). Interrupted: interrupt() was called.
  enum class WaitResult { Exited, Timeout, Failed, Output, Interrupted };

  virtual ~Process() = default;

  // False with a reason (for instance "No such file or directory") when the
  // program could not be started.
  virtual bool start(const std::vector<std::string>& argv, std::string* error) = 0;
  // Called before start(): the child's standard input becomes a pipe that
  // writeInput() fills, instead of /dev/null. For a helper that serves
  // requests; a converter never gets one.
  virtual void pipeInput() {}
  // Writes all n bytes to the child's standard input, waiting at most
  // timeoutMs for room in the pipe. False with a reason when there is no such
  // pipe, the child closed it, or it stayed full.
  virtual bool writeInput(const char* data, size_t n, int timeoutMs, std::string* error) {
    (void)data, (void)n, (void)timeoutMs;
    if (error) *error = "no input pipe";
    return false;
  }
  // Called before start(): the child gets the open file fd under the same
  // number, so it can write into that very file as "/dev/fd/N" (a file
  // Norvale created and whose name someone else might swap).
  virtual void passDescriptor(int fd) { (void)fd; }
  // Waits at most timeoutMs for the process to end.
  virtual WaitResult waitForExit(int timeoutMs) = 0;
  // The one place a caller that follows the process sleeps: returns as soon
  // as the process has ended, interrupt() was called (since the last wait),
  // output is waiting to be read, or timeoutMs (-1: no limit) passed, in that
  // order when several hold. After Exited, what the process wrote last is
  // still in the pipe: read until readOutput() answers 0.
  virtual WaitResult waitForEvent(int timeoutMs) = 0;
  // Any thread: wakes the waitForEvent() in progress, or makes the next one
  // return at once.
  virtual void interrupt() = 0;
  // Reads what is waiting in the output pipe without blocking: at most n - 1
  // bytes followed by a zero byte; 0 when nothing is waiting.
  virtual int readOutput(char* buffer, int n) = 0;
  // Valid once waitForExit() answered Exited.
  virtual ExitStatus exitStatus() const = 0;
  virtual int pid() const = 0;
  // Ends the whole process group: SIGTERM, then SIGKILL after graceMs.
  virtual void end(int graceMs) = 0;
};

class ProcessFactory {
 public:
  virtual ~ProcessFactory() = default;
  virtual std::unique_ptr<Process> create() = 0;
};

// Real child processes. Objects that start processes take a factory (the
// engine in its environment, norvale-probe's client in its constructor) and use
// this one unless given another; there is no process-wide switch, so a test's
// fake never leaks into another object.
ProcessFactory& GetProcessFactory();

// Kills (SIGKILL) the process group of every child started through the real
// factory that has not been reaped yet. Async-signal-safe. The engine calls
// it when conversions it asked to stop are still running at its deadline.
void KillAllChildren();

// Number of children started through the real factory and not reaped yet.
int LiveChildCount();

// Reads what is waiting in a pipe without blocking: zero-fills the buffer,
// reads at most n - 1 bytes, terminates them and returns how many (0 when
// nothing is waiting or the pipe is closed).
int ReadAvailable(int fd, char* buffer, int n);

// Resolves a program name the way start() does: a name holding "/" is taken
// as it is, anything else is searched in PATH's absolute folders (empty and
// relative entries, which mean the working directory, are passed over).
// Empty when not found.
std::string FindProgram(const std::string& name);

}  // namespace platform
