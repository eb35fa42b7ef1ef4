#pragma once

#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// The temporary home folder of this test process (HOME and the XDG folders
// point inside it). Removed when the process ends.
const std::string& TempHome();

// A new empty folder inside TempHome(), with a trailing "/".
std::string MakeTempDir(const std::string& hint = "dir");

// Writes a file (creating parent folders); returns its path.
std::string WriteFile(const std::string& path, const std::string& contents);
std::string ReadFile(const std::string& path);

// Switches the process to German number formatting (a comma as the decimal
// point), built from the system's locale sources into the temporary home.
// False when that cannot be done here; callers then skip.
bool UseCommaLocale();
// Back to the C locale.
void UseCLocale();

struct ProgramResult {
  bool started = false;
  int exitCode = -1;   // 128 + the signal when a signal ended it
  std::string output;  // standard output and standard error together
};
// Runs a program to its end (no shell), collecting its output.
ProgramResult RunProgram(const std::vector<std::string>& argv);

// Sets an environment variable (nullptr: removes it) for the programs
// started while it lives, which inherit this process's environment, and puts
// the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name, value.c_str()) {}
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace testing_support
