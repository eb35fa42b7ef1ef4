// Every benchmark process runs in a home folder of its own, so the debug log
// it writes and the settings it reads are never the user's.
#include "platform/fakes/TemporaryHome.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  std::string base = platform::UseTemporaryHome("norvale-bench");
  if (base.empty()) {
    std::perror("norvale bench: temporary home");
    return 3;
  }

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
