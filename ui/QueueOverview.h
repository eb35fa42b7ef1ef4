#pragma once

#include <cstdint>
#include <optional>
#include <string>

// How fast a conversion goes and when it will be done, from what it has
// converted so far: doneSeconds of a source of durationSeconds in
// wallSeconds of real time. The speed is the converter's "speed=" (seconds
// of video per second); both are unknown (nullopt) until some progress was
// made in measurable time, and the time left also when the duration is not
// known (0).
std::optional<double> ConversionSpeed(int64_t doneSeconds, double wallSeconds);
std::optional<int64_t> SecondsLeft(int64_t doneSeconds, int64_t durationSeconds, double wallSeconds);

// "45 s", "6 min", "1 h 05 min": a time left, rounded up to what is shown.
std::string TimeLeftText(int64_t seconds);
// "2.5×": one decimal, "." whatever the locale.
std::string SpeedText(double speed);
// The whole percent of a fraction (0..1), cut rather than rounded so 100
// means done. 29 files of 100 give 0.29, which times 100 lands a hair below
// 29: the tolerance keeps such a figure on its percent.
int WholePercent(double fraction);

// The numbers behind the status line under the list.
struct QueueCounts {
  int total = 0;       // rows
  int done = 0;        // converted
  int converting = 0;  // running now
  int waiting = 0;
  int failed = 0;
  int stopped = 0;
  // Seconds until the running and waiting files are done; unset when it
  // cannot be told yet.
  std::optional<int64_t> secondsLeft;
};

// "37 of 300 done · 4 converting · 2 failed · about 6 min left"; parts that
// are zero are left out, "done" never.
std::string StatusLineText(const QueueCounts& counts);
