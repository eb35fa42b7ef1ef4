#pragma once

#include <cstdint>
#include <string>

// A file size in megabytes as the queue list shows it: at most two decimals,
// no trailing zeros, and always "." as the decimal point whatever the locale
// ("1.5", "0.25", "700"). A size below 1 keeps its leading zero, because a
// bare ".68" is easily misread as 68. A size that rounds to zero reads "0";
// an unknown size (negative) reads "?".
std::string MegabytesText(int64_t bytes);
