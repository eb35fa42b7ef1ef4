/*
 * Helpers the tests share: a process-wide home folder that the test main sets once, temporary
 * folders and files inside it, locale switching, running a program to its end, and scoped
 * environment changes. SetTempHome must run before MakeTempDir or UseCommaLocale, because both
 * build their paths from TempHome(). UseCommaLocale relies on RunProgram to compile the German
 * locale into that home.
 */
#include "tests/support/TestSupport.h"

#include "platform/Process.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {
namespace {

// A function-local static exists before its first use, whatever order other files' static objects
// are initialised in.
std::string& HomeSlot() {
  static std::string home;
  return home;
}

}  // namespace

void SetTempHome(const std::string& home) { HomeSlot() = home; }

const std::string& TempHome() { return HomeSlot(); }

std::string MakeTempDir(const std::string& hint) {
  // mkdtemp replaces the six X's in place, so pattern ends up naming the folder it created.
  std::string pattern = TempHome() + "/" + hint + "-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern + "/";
}

std::string WriteFile(const std::string& path, const std::string& contents) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
  return path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool UseCommaLocale() {
  // Built once per process; later calls only set the locale again, using the LOCPATH the first
  // call left in place.
  static const bool built = [] {
    std::string folder = TempHome() + "/locales";
    std::filesystem::create_directories(folder);
    ProgramResult r = RunProgram({"localedef", "-i", "de_DE", "-f", "UTF-8", folder + "/de_DE.UTF-8"});
    // A failed localedef makes built false for good, so every later call returns false without
    // trying again.
    if (r.exitCode != 0) return false;
    setenv("LOCPATH", folder.c_str(), 1);
    return true;
  }();
  // setlocale returns null when the locale cannot be loaded from LOCPATH.
  return built && std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

void UseCLocale() { std::setlocale(LC_ALL, "C"); }

ProgramResult RunProgram(const std::vector<std::string>& argv) {
  ProgramResult result;
  auto process = platform::GetProcessFactory().create();
  std::string error;
  // On failure started stays false, exitCode stays -1 and output holds the error text.
  if (!process->start(argv, &error)) {
    result.output = error;
    return result;
  }
  result.started = true;
  char buffer[4096];
  for (;;) {
    bool exited = process->waitForExit(100) == platform::Process::WaitResult::Exited;
    while (int n = process->readOutput(buffer, sizeof buffer)) result.output.append(buffer, static_cast<size_t>(n));
    // Output is drained on every round and once more after the exit is seen, so text written just
    // before exiting is still collected.
    if (exited) break;
  }
  platform::ExitStatus status = process->exitStatus();
  // A program ended by signal 9 gives 128 + 9 = 137.
  result.exitCode = status.exited ? status.code : 128 + status.signal;
  return result;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  // The old value is copied now, because the pointer from getenv may not stay valid after setenv.
  if (const char* old = std::getenv(name)) old_ = old;
  if (value)
    ::setenv(name, value, 1);
  else
    ::unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  // A variable that was absent before is removed again rather than set to an empty string.
  if (old_)
    ::setenv(name_, old_->c_str(), 1);
  else
    ::unsetenv(name_);
}

}  // namespace testing_support
