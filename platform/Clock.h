#pragma once

#include <cstdint>

namespace platform {

// Local wall-clock time of day with milliseconds.
struct LocalTime {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime now() = 0;
};

// The clock in use: the system's local time unless a test installed another.
Clock& GetClock();
// Installs a clock (nullptr restores the system clock). Not thread-safe with
// respect to concurrent readers: set it before the threads that read it start.
void SetClock(Clock* clock);

// The calling thread's operating-system id (as shown by ps -L).
uint64_t CurrentThreadId();

}  // namespace platform
