#pragma once

#include <cstdio>
#include <cstdlib>

// A property the fuzzed code must keep. libFuzzer saves the input that breaks
// it as a crash, like any other abort.
#define FUZZ_CHECK(condition)                                                                  \
  do {                                                                                         \
    if (!(condition)) {                                                                        \
      std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                                            \
    }                                                                                          \
  } while (0)
