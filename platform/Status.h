#pragma once

#include "platform/ErrorText.h"

#include <cerrno>
#include <string>
#include <utility>

namespace platform {

// What became of a step on a file, as a value the caller can keep, pass on
// and show (leveldb's Status): ok, or the errno value of the step that
// failed with a message naming the step, its file and the system's words
// ("writing /x/y.sh: No space left on device"). A failure reported as a
// bare "failed" or "exists" sends the user to look in the wrong place.
class [[nodiscard]] Status {
 public:
  Status() = default;  // ok
  static Status Ok() { return {}; }
  // step says what was done to which file ("writing /x/y.sh"); err is the
  // system's errno value, never 0.
  static Status FromErrno(const std::string& step, int err) { return {err ? err : EIO, ErrnoText(step, err)}; }
  // A failure in Norvale's own words (a check that did not hold), with the
  // errno value closest to it for callers that branch on the code.
  static Status Failure(std::string message, int err = EIO) { return {err ? err : EIO, std::move(message)}; }

  bool ok() const { return code_ == 0; }
  // The errno value; 0 when ok.
  int code() const { return code_; }
  // Empty when ok.
  const std::string& message() const { return message_; }

 private:
  Status(int code, std::string message) : code_(code), message_(std::move(message)) {}

  int code_ = 0;
  std::string message_;
};

}  // namespace platform
