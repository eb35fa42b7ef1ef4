// The trace call: nearly every operation makes one, and with the log off
// (the state at start) it must cost one test and a return, with nothing
// formatted and nothing allocated. With the log on, every line is opened,
// written unbuffered and closed, so its cost is the file system's.
#include "bench/support/HeapCounter.h"
#include "core/Configuration.h"
#include "core/DebugLog.h"

#include <benchmark/benchmark.h>

#include <cinttypes>
#include <filesystem>

namespace {

// A worker's progress trace, one of the most frequent lines.
void TraceProgressLine(const void* owner, int64_t current, int64_t total) {
  DebugLog(LOG_WORKER, "DownloadQueueThreadInfo::locked_setProgress: [%p (%4d)] BEGIN. %" PRId64 " %" PRId64, owner,
           __LINE__, current, total);
}

void BM_DebugLogMaskedOff(benchmark::State& state) {
  Configuration& config = Config();  // built, as in the running program
  config.prefs.debugMask.store(0);
  int64_t current = 0;
  bench::HeapCount before = bench::HeapSoFar();
  for (auto _ : state) {
    TraceProgressLine(&state, ++current, 5460);
  }
  bench::ReportHeap(state, bench::HeapSoFar() - before, static_cast<double>(state.iterations()), "/call");
  benchmark::DoNotOptimize(current);
}
BENCHMARK(BM_DebugLogMaskedOff);

// The mask is on, but not for this level: the About dialog only ever sets all
// bits or none, so this is the masked path with a non-zero mask.
void BM_DebugLogOtherLevelOnly(benchmark::State& state) {
  Configuration& config = Config();
  config.prefs.debugMask.store(LOG_GENERAL);
  int64_t current = 0;
  bench::HeapCount before = bench::HeapSoFar();
  for (auto _ : state) {
    TraceProgressLine(&state, ++current, 5460);
  }
  bench::ReportHeap(state, bench::HeapSoFar() - before, static_cast<double>(state.iterations()), "/call");
  config.prefs.debugMask.store(0);
}
BENCHMARK(BM_DebugLogOtherLevelOnly);

void BM_DebugLogWritten(benchmark::State& state) {
  Configuration& config = Config();
  config.prefs.debugMask.store(0xFFFFFFFF);
  DebugLogInit();  // the lock and the folder, as start-up makes them
  const std::filesystem::path log = config.prefs.debugLogFile;
  std::error_code ec;
  std::filesystem::remove(log, ec);
  int64_t current = 0;
  bench::HeapCount before = bench::HeapSoFar();
  for (auto _ : state) {
    TraceProgressLine(&state, ++current, 5460);
  }
  bench::HeapCount used = bench::HeapSoFar() - before;
  config.prefs.debugMask.store(0);
  auto written = std::filesystem::file_size(log, ec);
  if (ec) {
    state.SkipWithError("the log file was not written");
    return;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(written));
  bench::ReportHeap(state, used, static_cast<double>(state.iterations()), "/line");
  std::filesystem::remove(log, ec);
}
BENCHMARK(BM_DebugLogWritten);

}  // namespace
