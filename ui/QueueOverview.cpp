#include "ui/QueueOverview.h"

#include "core/Translate.h"

#include <algorithm>
#include <charconv>
#include <cmath>

std::optional<double> ConversionSpeed(int64_t doneSeconds, double wallSeconds) {
  if (doneSeconds <= 0 || !(wallSeconds > 0)) return std::nullopt;
  return static_cast<double>(doneSeconds) / wallSeconds;
}

std::optional<int64_t> SecondsLeft(int64_t doneSeconds, int64_t durationSeconds, double wallSeconds) {
  if (durationSeconds <= 0) return std::nullopt;
  std::optional<double> speed = ConversionSpeed(doneSeconds, wallSeconds);
  if (!speed) return std::nullopt;
  if (doneSeconds >= durationSeconds) return 0;
  return static_cast<int64_t>(std::ceil(static_cast<double>(durationSeconds - doneSeconds) / *speed));
}

std::string TimeLeftText(int64_t seconds) {
  if (seconds < 60) return std::to_string(std::max<int64_t>(seconds, 1)) + " s";
  int64_t minutes = (seconds + 59) / 60;
  if (minutes < 60) return std::to_string(minutes) + " min";
  int64_t rest = minutes % 60;
  return std::to_string(minutes / 60) + " h " + (rest < 10 ? "0" : "") + std::to_string(rest) + " min";
}

int WholePercent(double fraction) { return static_cast<int>(std::floor(std::clamp(fraction, 0.0, 1.0) * 100 + 1e-9)); }

std::string SpeedText(double speed) {
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, speed, std::chars_format::fixed, 1);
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
  if (c.secondsLeft && (c.converting > 0 || c.waiting > 0))
    text += dot + Arg(Tr("Overview", "about %1 left"), {TimeLeftText(*c.secondsLeft)});
  return text;
}
