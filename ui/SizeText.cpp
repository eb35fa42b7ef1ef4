/*
 * Turns a byte count into megabytes (1048576 bytes each), written with two fixed decimals and then
 * trimmed: 1572864 bytes gives "1.50", then "1.5".
 */
#include "ui/SizeText.h"

#include <charconv>

std::string MegabytesText(int64_t bytes) {
  if (bytes < 0) return "?";
  float megabytes = static_cast<float>(bytes) * (1.0f / 1048576.0f);
  char buffer[64];
  // to_chars ignores the locale, unlike printf under a comma locale.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, megabytes, std::chars_format::fixed, 2);
  std::string text(buffer, result.ptr);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  if (text.empty()) return "0";
  return text;
}
