#pragma once

#include <string.h>

#include <string>

namespace platform {

namespace error_text_detail {
// strerror_r comes in two kinds: GNU's returns the text (in the buffer or a
// static string), the POSIX one returns 0 and fills the buffer.
inline std::string FromStrerror(const char* text, const char*, int) { return text; }
inline std::string FromStrerror(int result, const char* buffer, int err) {
  return result == 0 ? std::string(buffer) : "error " + std::to_string(err);
}
}  // namespace error_text_detail

// The system's words for an errno value ("No such file or directory"). Safe
// on any thread, unlike strerror, whose buffer is shared.
inline std::string ErrnoText(int err) {
  char buffer[256] = {};
  return error_text_detail::FromStrerror(::strerror_r(err, buffer, sizeof buffer), buffer, err);
}

// "context: words", the context first (the file, the step): the one fact a
// support person needs is which file, not only that something failed.
inline std::string ErrnoText(const std::string& context, int err) { return context + ": " + ErrnoText(err); }

}  // namespace platform
