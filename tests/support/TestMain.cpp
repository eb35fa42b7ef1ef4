// Every test process runs in a home folder of its own, so no test ever reads
// or writes the real user's settings, logs or videos.
#include "platform/fakes/TemporaryHome.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testing_support {
void SetTempHome(const std::string& home);
}

#if defined(__SANITIZE_ADDRESS__)
// fontconfig keeps a little memory for the life of the process (Qt renders
// text through it on the offscreen platform); it is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so.1\n"; }
#endif

#if defined(__SANITIZE_THREAD__)
// Qt is not built with ThreadSanitizer: its own locking (QMutex on futexes,
// for instance around QCoreApplication::postEvent's queue) is invisible to it,
// so reports that run through Qt's libraries are not about our code. The
// same holds for libdbus, which QtDBus drives from a thread of its own, and
// for GLib, whose main loop runs Qt's event dispatcher.
extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libQt6Core.so.6\n"
         "called_from_lib:libQt6Gui.so.6\n"
         "called_from_lib:libQt6Widgets.so.6\n"
         "called_from_lib:libQt6DBus.so.6\n"
         "called_from_lib:libdbus-1.so.3\n"
         "called_from_lib:libglib-2.0.so.0\n"
         "race:libQt6Core.so.6\n"
         "race:libQt6DBus.so.6\n"
         "race:libdbus-1.so.3\n"
         "race:libglib-2.0.so.0\n";
}
#endif

int main(int argc, char** argv) {
  // Files the tests write are the user's alone, whatever the umask of the
  // shell that runs them: a profiles.txt its group may write is not read
  // from the working folder.
  ::umask(022);
  std::string base = platform::UseTemporaryHome("norvale-test");
  if (base.empty()) return 3;
  testing_support::SetTempHome(base);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Tests read Norvale's English texts whatever the desktop's language; the
  // translation tests choose theirs.
  setenv("LANGUAGE", "en", 1);

  testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(base, ec);
  return result;
}
