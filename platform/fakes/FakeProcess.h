#pragma once

#include "platform/Process.h"

#include <atomic>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// A converter that has finished the moment it starts: it writes "converted"
// to its last argument (the output) and exits with 0, printing nothing. For
// tests about what happens between jobs, without the cost of a process.
class InstantProcess : public Process {
 public:
  bool start(const std::vector<std::string>& argv, std::string* error) override {
    if (argv.empty()) {
      if (error) *error = "empty command";
      return false;
    }
    std::ofstream(argv.back()) << "converted";
    return true;
  }
  void pipeInput() override {}
  // Takes every request and answers none, having finished already.
  bool writeInput(const char*, size_t, int, std::string*) override { return true; }
  WaitResult waitForExit(int) override { return WaitResult::Exited; }
  WaitResult waitForEvent(int) override { return WaitResult::Exited; }
  void interrupt() override {}
  int readOutput(char* buffer, int n) override {
    if (n > 0) buffer[0] = '\0';
    return 0;
  }
  ExitStatus exitStatus() const override { return {true, 0, false, 0}; }
  int pid() const override { return 1; }
  void end(int) override {}
};

// Forwards every call to another factory; a fake overrides only what it
// changes.
class ProcessFactoryWrapper : public ProcessFactory {
 public:
  explicit ProcessFactoryWrapper(ProcessFactory& target) : target_(target) {}
  std::unique_ptr<Process> create() override { return target_.create(); }

 private:
  ProcessFactory& target_;
};

// Makes InstantProcesses and counts them.
class CountingProcessFactory : public ProcessFactory {
 public:
  std::unique_ptr<Process> create() override {
    ++created;
    return std::make_unique<InstantProcess>();
  }
  std::atomic<int> created{0};
};

// A factory whose processes cannot even be made: the first `times` calls of
// create() throw, as when the system runs out of memory or threads; later
// ones go to the real factory.
class FailingProcessFactory : public ProcessFactoryWrapper {
 public:
  FailingProcessFactory(std::string why, int times)
      : ProcessFactoryWrapper(GetProcessFactory()), why_(std::move(why)), left_(times) {}
  std::unique_ptr<Process> create() override {
    if (left_.fetch_sub(1) > 0) throw std::runtime_error(why_);
    return ProcessFactoryWrapper::create();
  }

 private:
  std::string why_;
  std::atomic<int> left_;
};

}  // namespace platform
