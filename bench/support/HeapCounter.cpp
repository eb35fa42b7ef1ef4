// Counting replacements for the C allocator and the global operator new. The
// C functions forward to glibc's own allocator (its documented __libc_*
// entry points), so memory from either side may be freed by the other, and
// glibc's functions that are not replaced here (memalign, posix_memalign)
// stay compatible.
#include "bench/support/HeapCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

extern "C" {
// glibc's own allocator entry points; the replacements call these because calling malloc from
// malloc would recurse.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void __libc_free(void* pointer);
}

namespace {

// Constant-initialised, so they work for allocations made before main().
std::atomic<uint64_t> allocations{0};
// Counted before a zero size becomes 1 or an aligned size is rounded up.
std::atomic<uint64_t> newCalls{0};
std::atomic<uint64_t> newBytes{0};

void CountAllocation() { allocations.fetch_add(1, std::memory_order_relaxed); }

// On failure calls the installed new_handler and retries, or throws bad_alloc when none is set.
// Its std::malloc is the counting one below, so each attempt also adds to allocations.
void* CountedNew(std::size_t size) {
  newCalls.fetch_add(1, std::memory_order_relaxed);
  newBytes.fetch_add(size, std::memory_order_relaxed);
  // malloc(0) may return null, which the loop would take for failure.
  if (size == 0) size = 1;
  for (;;) {
    if (void* p = std::malloc(size)) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

// aligned_alloc is not replaced, so this counts the allocation itself, once per attempt.
void* CountedAlignedNew(std::size_t size, std::align_val_t alignment) {
  newCalls.fetch_add(1, std::memory_order_relaxed);
  newBytes.fetch_add(size, std::memory_order_relaxed);
  // Example: size 10 with alignment 16 rounds to (10 + 15) / 16 * 16 = 16; size 0 asks for 16.
  auto align = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a size that is a multiple of the alignment.
  std::size_t rounded = size == 0 ? align : (size + align - 1) / align * align;
  for (;;) {
    CountAllocation();
    if (void* p = std::aligned_alloc(align, rounded)) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

}  // namespace

extern "C" {
void* malloc(size_t size) noexcept {
  CountAllocation();
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) noexcept {
  CountAllocation();
  return __libc_calloc(count, size);
}
// Counted once per call, even for a null pointer or a shrink.
void* realloc(void* pointer, size_t size) noexcept {
  CountAllocation();
  return __libc_realloc(pointer, size);
}
// Releases are not counted.
void free(void* pointer) noexcept { __libc_free(pointer); }
}

void* operator new(std::size_t size) { return CountedNew(size); }
void* operator new[](std::size_t size) { return CountedNew(size); }
// Turns any exception from the throwing path, bad_alloc or one from a new_handler, into nullptr.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedNew(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedNew(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t alignment) { return CountedAlignedNew(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return CountedAlignedNew(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return CountedAlignedNew(size, alignment);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return CountedAlignedNew(size, alignment);
  } catch (...) {
    return nullptr;
  }
}

// Every delete form goes to the replaced free; aligned_alloc memory is freed with free, so sizes
// and alignments are ignored.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

namespace bench {

// Each counter is loaded separately, so while other threads allocate the three need not come from
// one instant.
HeapCount HeapSoFar() {
  return {allocations.load(std::memory_order_relaxed), newCalls.load(std::memory_order_relaxed),
          newBytes.load(std::memory_order_relaxed)};
}

void ReportHeap(benchmark::State& state, const HeapCount& used, double per, const char* suffix) {
  // A zero or negative divisor publishes nothing. Example: 3000 allocations over per = 1000 with
  // suffix "PerLine" gives allocsPerLine = 3.
  if (per <= 0) return;
  std::string tail = suffix;
  state.counters["allocs" + tail] = static_cast<double>(used.allocations) / per;
  state.counters["new" + tail] = static_cast<double>(used.newCalls) / per;
  state.counters["newB" + tail] = static_cast<double>(used.newBytes) / per;
}

}  // namespace bench
