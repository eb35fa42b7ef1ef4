// A window that cannot be opened is a failed start: the real program ends
// with status 1 and says why.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets or clears an environment variable for one scope.
class EnvScope {
 public:
  EnvScope(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~EnvScope() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  EnvScope(const EnvScope&) = delete;
  EnvScope& operator=(const EnvScope&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(WindowStartTest, AWindowThatCannotOpenEndsWithStatusOne) {
  struct Case {
    const char* what;
    const char* qpaPlatform;  // nullptr: unset
    const char* said;
  };
  const Case cases[] = {
      {"no display at all", nullptr, "no display to open the window on"},
      {"a window system Qt has no plugin for", "no-such-window-system", "the window could not be opened"},
  };
  EnvScope display("DISPLAY", nullptr);
  EnvScope wayland("WAYLAND_DISPLAY", nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EnvScope platform("QT_QPA_PLATFORM", c.qpaPlatform);
    testing_support::ProgramResult result = testing_support::RunProgram({NORVALE_PROGRAM});
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_NE(result.output.find(c.said), std::string::npos) << result.output;
  }
}

}  // namespace
