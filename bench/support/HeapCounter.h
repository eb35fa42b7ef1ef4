#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

namespace bench {

// Heap activity of the whole process since it started. The benchmark binaries
// replace malloc/calloc/realloc and the global operator new, so these count
// every allocation, the C library's own (fopen, localtime) included.
struct HeapCount {
  uint64_t allocations = 0;  // malloc, calloc, realloc (operator new lands here too)
  uint64_t newCalls = 0;     // global operator new, every form
  uint64_t newBytes = 0;     // bytes asked of operator new

  HeapCount operator-(const HeapCount& earlier) const {
    return {allocations - earlier.allocations, newCalls - earlier.newCalls, newBytes - earlier.newBytes};
  }
};

HeapCount HeapSoFar();

// Publishes a difference of counts as counters "allocs<suffix>",
// "new<suffix>" and "newB<suffix>", each divided by per (e.g. the iterations,
// or the lines handled).
void ReportHeap(benchmark::State& state, const HeapCount& used, double per, const char* suffix);

}  // namespace bench
