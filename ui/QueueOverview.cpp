/*
 * Turns queue progress into the numbers and texts the window shows: each file's speed and time
 * left, the status line, the quit question, the title's percentage (WorkTally) and a smoothed time
 * left for the whole queue (TimeLeftEstimate). WorkTally is filled by add once per file and then
 * read. TimeLeftEstimate is fed by update on each tick and keeps its samples and last shown value
 * between calls, so what it reads depends on the order and spacing of those calls.
 */
#include "ui/QueueOverview.h"

#include "core/Translate.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

std::optional<double> ConversionSpeed(int64_t doneSeconds, double wallSeconds) {
  if (doneSeconds <= 0 || !(wallSeconds > 0)) return std::nullopt;
  return static_cast<double>(doneSeconds) / wallSeconds;
}

std::optional<int64_t> SecondsLeft(int64_t doneSeconds, int64_t durationSeconds, double wallSeconds) {
  if (durationSeconds <= 0) return std::nullopt;
  std::optional<double> speed = ConversionSpeed(doneSeconds, wallSeconds);
  if (!speed) return std::nullopt;
  if (doneSeconds >= durationSeconds) return 0;
  // The source still to convert over the speed, rounded up: 30 of 120 s done in 10 s gives speed
  // 3, so ceil(90 / 3) = 30.
  return static_cast<int64_t>(std::ceil(static_cast<double>(durationSeconds - doneSeconds) / *speed));
}

std::string TimeLeftText(int64_t seconds) {
  if (seconds < 60) return std::to_string(std::max<int64_t>(seconds, 1)) + " s";
  // Rounded up to whole minutes: 61 s gives 2 min, and 3599 s gives 60 min, which falls through to
  // the hours form as 1 h 00 min.
  int64_t minutes = (seconds + 59) / 60;
  if (minutes < 60) return std::to_string(minutes) + " min";
  int64_t rest = minutes % 60;
  return std::to_string(minutes / 60) + " h " + (rest < 10 ? "0" : "") + std::to_string(rest) + " min";
}

int WholePercent(double fraction) { return static_cast<int>(std::floor(std::clamp(fraction, 0.0, 1.0) * 100 + 1e-9)); }

std::string SpeedText(double speed) {
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, speed, std::chars_format::fixed, 1);
  // The 32-character buffer holds the fixed form of any ordinary speed; a value too long for it
  // gives "?".
  if (ec != std::errc()) return "?";
  return std::string(text, end) + "\u00d7";
}

std::string StatusLineText(const QueueCounts& c) {
  const std::string dot = " \u00b7 ";
  std::string text = Arg(Tr("Overview", "%1 of %2 done"), {std::to_string(c.done), std::to_string(c.total)});
  if (c.converting > 0) text += dot + Arg(Tr("Overview", "%1 converting"), {std::to_string(c.converting)});
  if (c.waiting > 0) text += dot + Arg(Tr("Overview", "%1 waiting"), {std::to_string(c.waiting)});
  if (c.failed > 0) text += dot + Arg(Tr("Overview", "%1 failed"), {std::to_string(c.failed)});
  if (c.stopped > 0) text += dot + Arg(Tr("Overview", "%1 stopped"), {std::to_string(c.stopped)});
  // The time left is shown only while something is still to run, even when an estimate is set.
  if (c.secondsLeft && (c.converting > 0 || c.waiting > 0))
    text += dot + Arg(Tr("Overview", "about %1 left"), {TimeLeftText(*c.secondsLeft)});
  return text;
}

std::string QuitQuestionText(int converting, int waiting) {
  const std::string c = std::to_string(converting);
  const std::string w = std::to_string(waiting);
  if (waiting <= 0)
    return converting == 1 ? Tr("MainForm", "1 file is still converting. Stop it and quit?")
                           : Arg(Tr("MainForm", "%1 files are still converting. Stop them and quit?"), {c});
  if (converting <= 0)
    return waiting == 1 ? Tr("MainForm", "1 file is waiting. Stop it and quit?")
                        : Arg(Tr("MainForm", "%1 files are waiting. Stop them and quit?"), {w});
  if (converting == 1)
    return waiting == 1 ? Tr("MainForm", "1 file is converting and 1 is waiting. Stop them and quit?")
                        : Arg(Tr("MainForm", "1 file is converting and %1 are waiting. Stop them and quit?"), {w});
  return waiting == 1 ? Arg(Tr("MainForm", "%1 files are converting and 1 is waiting. Stop them and quit?"), {c})
                      : Arg(Tr("MainForm", "%1 files are converting and %2 are waiting. Stop them and quit?"), {c, w});
}

void WorkTally::add(double seconds, int64_t bytes, double done) {
  done = std::clamp(done, 0.0, 1.0);
  filesDone_ += done;
  if (seconds > 0) {
    seconds_ += seconds;
    secondsDone_ += seconds * done;
    ++timedFiles_;
    if (bytes > 0) {
      rateSeconds_ += seconds;
      rateBytes_ += static_cast<double>(bytes);
    }
  } else {
    bytes_ += static_cast<double>(std::max<int64_t>(bytes, 0));
    bytesDone_ += static_cast<double>(std::max<int64_t>(bytes, 0)) * done;
    ++untimedFiles_;
  }
}

double WorkTally::secondsPerByte() const {
  if (rateBytes_ > 0) return rateSeconds_ / rateBytes_;
  // No file has both (sizes of 0): each file of unknown duration stands for
  // the average known one.
  if (timedFiles_ > 0 && bytes_ > 0) return (seconds_ / timedFiles_) / (bytes_ / untimedFiles_);
  return 1;  // only sizes known: they are the weights
}

double WorkTally::fraction() const {
  double perByte = secondsPerByte();
  double total = seconds_ + bytes_ * perByte;
  if (total > 0) return std::clamp((secondsDone_ + bytesDone_ * perByte) / total, 0.0, 1.0);
  int files = timedFiles_ + untimedFiles_;
  // With no weight at all, such as only sizes of 0 and no durations, it falls back to the mean of
  // the parts done.
  return files > 0 ? filesDone_ / files : 0.0;
}

std::optional<double> WorkTally::secondsLeft() const {
  if (timedFiles_ == 0) return std::nullopt;
  double perByte = secondsPerByte();
  return std::max(0.0, (seconds_ - secondsDone_) + (bytes_ - bytesDone_) * perByte);
}

void TimeLeftEstimate::update(double now, double converted, std::optional<double> left) {
  if (samples_.empty() || now - samples_.back().time >= 1) samples_.push_back({now, converted});
  // One sample at or before the window's start stays, so once the queue has
  // run that long the speed is always taken over the whole window.
  while (samples_.size() > 1 && samples_[1].time <= now - kWindowSeconds) samples_.pop_front();
  const Sample& oldest = samples_.front();
  std::optional<double> measured;
  if (now > oldest.time) measured = std::max(converted - oldest.converted, 0.0) / (now - oldest.time);
  // A measured speed of 0 (a stall) keeps the last speed above 0, which the smoothing below still
  // divides by.
  if (measured && *measured > 0) speed_ = measured;
  const double dt = std::max(now - lastUpdate_, 0.0);
  lastUpdate_ = now;
  if (!left || !speed_) {
    shown_.reset();
    lastWork_.reset();
    return;
  }
  const double work = converted + *left;
  const double speed = measured.value_or(*speed_);
  const double raw = speed > 0 ? *left / speed : std::numeric_limits<double>::infinity();
  if (!shown_ || !lastWork_) {
    shown_ = raw;
  } else {
    // The last shown value counted down by the time elapsed, plus any work added or removed since,
    // at the last speed above 0.
    double expected = std::max(*shown_ - dt + (work - *lastWork_) / *speed_, 0.0);
    double allowed = dt * std::max(kSteadyPerSecond * expected, 1.0);
    // The raw estimate may move only allowed seconds from expected: after 1 s with expected 600,
    // allowed is max(18, 1) = 18, so the shown value stays within 582..618.
    shown_ = std::clamp(raw, std::max(expected - allowed, 0.0), expected + allowed);
  }
  lastWork_ = work;
}

std::optional<int64_t> TimeLeftEstimate::secondsLeft() const {
  // A stall measured as 0 can make the first shown value infinite, and that reads as unknown.
  if (!shown_ || !std::isfinite(*shown_)) return std::nullopt;
  return static_cast<int64_t>(std::ceil(*shown_));
}
