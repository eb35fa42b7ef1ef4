#pragma once

#include <cstdint>
#include <deque>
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

// The question before quitting with files unfinished: how many convert and
// how many wait ("1 file is converting and 4 are waiting. Stop them and
// quit?"). Each count has a text of its own for one file and for more, as
// every language the window speaks forms its plurals that way.
std::string QuitQuestionText(int converting, int waiting);

// How much of the queue's work is done, for the title's percentage. A file
// weighs its duration; one whose duration is not known yet (still waiting:
// only its worker reads it) weighs its size, turned into seconds at the
// rate of the files whose size and duration are both known. Stopped and
// failed files are not added: they are no work the queue will do.
class WorkTally {
 public:
  // seconds: the file's duration, 0 when not known; bytes: its size;
  // done: the part converted, 0..1.
  void add(double seconds, int64_t bytes, double done);
  // The part done, 0..1; by files when nothing has a weight.
  double fraction() const;
  // Seconds of source still to convert; unset while no file's duration is
  // known, so sizes cannot be turned into seconds.
  std::optional<double> secondsLeft() const;

 private:
  // Seconds one byte of a file of unknown duration stands for.
  double secondsPerByte() const;

  double seconds_ = 0;  // of the files with a known duration
  double secondsDone_ = 0;
  int timedFiles_ = 0;
  double bytes_ = 0;  // of the files without one
  double bytesDone_ = 0;
  int untimedFiles_ = 0;
  double rateSeconds_ = 0;  // of the files with both
  double rateBytes_ = 0;
  double filesDone_ = 0;
};

// The queue's time left as the status line shows it: the seconds of source
// left over the speed of the last kWindowSeconds (every worker together, in
// seconds of source a second), known as soon as any file has made progress.
// What it shows counts down a second a second and moves beyond that by at
// most kSteadyPerSecond of itself a second (at least a second a second), so
// a converter's bursts and stalls never make it jump; work added or taken
// away (files queued or stopped) moves it at once by that work at the speed
// measured.
class TimeLeftEstimate {
 public:
  static constexpr double kWindowSeconds = 30;
  static constexpr double kSteadyPerSecond = 0.03;

  // now: seconds on a clock that only goes forward; converted: seconds of
  // source converted since the queue started, every file together (it only
  // grows); left: seconds of source still to convert, unset when not known.
  void update(double now, double converted, std::optional<double> left);
  std::optional<int64_t> secondsLeft() const;
  // The queue stopped: the next update starts measuring afresh.
  void reset() { *this = TimeLeftEstimate(); }

 private:
  struct Sample {
    double time;
    double converted;
  };
  std::deque<Sample> samples_;   // one a second at most; the oldest at or before the window's start
  std::optional<double> speed_;  // the last speed above 0
  std::optional<double> shown_;
  double lastUpdate_ = 0;
  std::optional<double> lastWork_;  // converted + left at the last update
};
