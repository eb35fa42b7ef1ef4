// locked_setProgress is called for every progress line; it thins the
// notifications to the main window to one per 100 ms within a second, so a
// chatty converter cannot flood the window with repaints.
#include "bench/support/HeapCounter.h"
#include "engine/DownloadQueueThreadInfo.h"
#include "platform/fakes/Fakes.h"

#include <benchmark/benchmark.h>

namespace {

// Posting costs nothing here, so the figures are the accessor's own.
class CountingPoster : public platform::MessagePoster {
 public:
  void post(uint32_t, int32_t, int32_t) override { ++posts; }
  int64_t posts = 0;
};

// Progress every state.range(0) ms of (fake) wall-clock time: shows how many
// changes become notifications at each rate, without waiting for real time.
void BM_SetProgressFakeClock(benchmark::State& state) {
  platform::FakeClock clock;
  clock.set(10, 0, 0, 0);
  platform::ScopedClock installed(&clock);
  CountingPoster poster;
  DownloadQueueThreadInfo info(0, &poster);
  const int stepMs = static_cast<int>(state.range(0));
  int64_t elapsed = 0;
  bench::HeapCount before = bench::HeapSoFar();
  for (auto _ : state) {
    clock.advanceMs(stepMs);
    // Never equal to the total, so only the thinning decides.
    info.locked_setProgress(false, ++elapsed, int64_t{1} << 40);
  }
  bench::ReportHeap(state, bench::HeapSoFar() - before, static_cast<double>(state.iterations()), "/call");
  state.counters["posts/call"] = static_cast<double>(poster.posts) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SetProgressFakeClock)->ArgName("step_ms")->Arg(1)->Arg(10)->Arg(50)->Arg(500);

// The real clock, as a worker has it: every call a change, so every call
// reads the local time.
void BM_SetProgressSystemClock(benchmark::State& state) {
  CountingPoster poster;
  DownloadQueueThreadInfo info(0, &poster);
  int64_t elapsed = 0;
  bench::HeapCount before = bench::HeapSoFar();
  for (auto _ : state) {
    info.locked_setProgress(false, ++elapsed, int64_t{1} << 40);
  }
  bench::ReportHeap(state, bench::HeapSoFar() - before, static_cast<double>(state.iterations()), "/call");
  state.counters["posts/call"] = static_cast<double>(poster.posts) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SetProgressSystemClock);

// The same numbers again (a converter repeating its last time): nothing
// changes, nothing is posted, the clock is not read.
void BM_SetProgressUnchanged(benchmark::State& state) {
  CountingPoster poster;
  DownloadQueueThreadInfo info(0, &poster);
  info.locked_setProgress(false, 45, 91);
  for (auto _ : state) {
    info.locked_setProgress(false, 45, 91);
  }
  state.counters["posts/call"] = static_cast<double>(poster.posts - 1) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SetProgressUnchanged);

}  // namespace
