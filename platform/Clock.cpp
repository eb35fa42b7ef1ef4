/*
 * Keeps one process-wide clock behind an atomic pointer, which starts at a system clock reading
 * local time and which tests may replace.
 */
#include "platform/Clock.h"

#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <ctime>

namespace platform {
namespace {

class SystemClock : public Clock {
 public:
  LocalTime now() override {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    tm parts{};
    localtime_r(&tv.tv_sec, &parts);
    // Milliseconds are truncated microseconds: 999999 µs gives 999.
    return LocalTime{parts.tm_hour, parts.tm_min, parts.tm_sec, static_cast<int>(tv.tv_usec / 1000)};
  }
};

SystemClock systemClock;
std::atomic<Clock*> current{&systemClock};

}  // namespace

Clock& GetClock() { return *current.load(std::memory_order_acquire); }

// Null restores the system clock, so GetClock never dereferences null.
void SetClock(Clock* clock) { current.store(clock ? clock : &systemClock, std::memory_order_release); }

uint64_t CurrentThreadId() { return static_cast<uint64_t>(syscall(SYS_gettid)); }

}  // namespace platform
