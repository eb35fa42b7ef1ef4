// Every benchmark process runs in a home folder of its own, so the debug log
// it writes and the settings it reads are never the user's.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  std::string base = std::filesystem::temp_directory_path().string() + "/norvale-bench-XXXXXX";
  if (!mkdtemp(base.data())) {
    std::perror("norvale bench: temporary home");
    return 3;
  }
  setenv("HOME", base.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (base + "/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (base + "/.local/share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (base + "/.cache").c_str(), 1);
  std::string runtime = base + "/runtime";
  mkdir(runtime.c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  setenv("LC_ALL", "C.UTF-8", 0);

  benchmark::Initialize(&argc, argv);
  int result = 0;
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    result = 1;
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(base, ec);
  return result;
}
