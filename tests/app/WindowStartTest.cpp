// A window that cannot be opened is a failed start: the real program ends
// with status 1 and says why.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WindowStartTest, AWindowThatCannotOpenEndsWithStatusOneSayingWhyInTheUsersLanguage) {
  struct Case {
    const char* what;
    const char* qpaPlatform;  // nullptr: unset
    const char* language;
    const char* said;
  };
  const Case cases[] = {
      {"no display at all", nullptr, "en", "no display to open the window on"},
      {"a window system Qt has no plugin for", "no-such-window-system", "en", "the window could not be opened"},
      {"no display, in German", nullptr, "de", "kein Bildschirm"},
      {"no plugin, in German", "no-such-window-system", "de", "Das Fenster ließ sich nicht öffnen"},
      {"no plugin, in French", "no-such-window-system", "fr", "La fenêtre n'a pas pu s'ouvrir"},
  };
  // Every display and locale variable is cleared for the whole loop. What is left to steer each
  // run is QT_QPA_PLATFORM and LANGUAGE, which each case sets.
  testing_support::ScopedEnv display("DISPLAY", nullptr);
  testing_support::ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  testing_support::ScopedEnv all("LC_ALL", nullptr);
  testing_support::ScopedEnv messages("LC_MESSAGES", nullptr);
  testing_support::ScopedEnv lang("LANG", nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // These are scoped to the loop body, so each case's platform and language replace the previous
    // case's values before the program runs.
    testing_support::ScopedEnv platform("QT_QPA_PLATFORM", c.qpaPlatform);
    testing_support::ScopedEnv language("LANGUAGE", c.language);
    testing_support::ProgramResult result = testing_support::RunProgram({NORVALE_PROGRAM});
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 1) << result.output;
    // A substring search, so the output may carry more text around the expected phrase.
    EXPECT_NE(result.output.find(c.said), std::string::npos) << result.output;
  }
}

}  // namespace
