/*
 * Checks Configuration, which loads the [Preferences] group of a per-user settings file under the
 * temporary home into prefs and writes it back with SaveToRegistry. A save rewrites only that
 * group: it keeps other groups, comments and unknown keys, and it leaves no temporary file behind.
 * Loading repairs what it reads: numbers out of range are clamped or reset, folders become
 * absolute with a trailing slash, and values of the wrong type are skipped one by one and logged.
 * The same object also carries a re-entrant preference lock that traces its holder.
 * DefaultMaxThreads and UsableOutputFolder are tested alongside, since loaded defaults depend on
 * them.
 */
#include "core/Configuration.h"
#include "core/DebugLog.h"
#include "platform/Clock.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using testing_support::ReadFile;
using testing_support::TempHome;
using testing_support::WriteFile;

// The default video folder under the temporary home, with its trailing slash. The loaded SaveTo
// should equal it when nothing else names a folder.
std::string Videos() { return TempHome() + "/Videos/"; }

class ConfigurationTest : public ::testing::Test {
 protected:
  // Each test starts without a settings folder, so a file left by an earlier test cannot leak its
  // values into the next load.
  void SetUp() override { std::filesystem::remove_all(TempHome() + "/.config/Tarnwick"); }

  // Prepends the group header, so the bodies passed in list only key=value lines of the
  // [Preferences] group.
  static void WriteSettings(const std::string& body) {
    WriteFile(Configuration::SettingsPath(), "[Preferences]\n" + body);
  }
};

TEST_F(ConfigurationTest, SettingsFileIsPerUser) {
  EXPECT_EQ(Configuration::SettingsPath(), TempHome() + "/.config/Tarnwick/Norvale.conf");
}

// Loading with no file at all still fills every field, including the folders derived from the
// home's video folder.
TEST_F(ConfigurationTest, MissingFileGivesDefaultsAndFolders) {
  Configuration c;
  c.LoadFromRegistry();
  const Preferences& p = c.prefs;
  EXPECT_EQ(p.SaveTo, Videos());
  EXPECT_EQ(p.SaveOriginalTo, Videos() + "OriginalVideos/");
  EXPECT_EQ(p.MaxThreads, DefaultMaxThreads());
  EXPECT_TRUE(p.OverwriteOutputFile);
  EXPECT_EQ(p.ConvertTo, -1);
  EXPECT_EQ(p.DownloadVideoQuality, 4);
  EXPECT_TRUE(p.SuggestPlayerMP4 && p.SuggestPlayer3GP && p.SuggestPlayerFLV);
  EXPECT_EQ(p.UpdateCheckInterval, 86400);
  EXPECT_EQ(p.OutputManufacturer, "");
}

// The first block saves and then goes out of scope, so the second Configuration reads only what
// reached the file. The odd texts check that quotes, backslashes and a newline are escaped and
// come back unchanged.
TEST_F(ConfigurationTest, RoundTripThroughTheFile) {
  {
    Configuration c;
    c.LoadFromRegistry();
    Preferences& p = c.prefs;
    p.SaveTo = "/data/out dir";  // saved with a trailing separator
    p.OutputManufacturer = "Apple \"quoted\" \\ name";
    p.OutputDevice = "line\nbreak";
    p.OutputFormat = "mp4";
    p.OutputAudioCodec = "AAC";
    p.OutputKbps = "128";
    p.OutputVideoCodec = "H.264";
    p.OutputResolution = "1280x720";
    p.OutputAspectRatio = "16:9";
    p.SaveOriginalTo = "/keep/";
    p.SaveOriginal = true;
    p.ConvertTo = 3;
    p.MaxThreads = 7;
    p.OverwriteOutputFile = false;
    p.DownloadVideoQuality = 2;
    p.AcceptedDisclaimer = true;
    p.SuggestPlayerFLV = false;
    p.UpdateCheckLast = 123;
    // A window on a second screen to the left has a negative position.
    p.WindowX = -1200;
    p.WindowY = 40;
    p.WindowWidth = 900;
    p.WindowHeight = 650;
    p.AdvancedOptionsShown = false;
    p.AddFilesFolder = "/media/camera/DCIM/";
    ASSERT_TRUE(c.SaveToRegistry());
    // The save adds the slash to the in-memory value as well, not only to the written line.
    EXPECT_EQ(p.SaveTo, "/data/out dir/");
  }
  Configuration c;
  c.LoadFromRegistry();
  const Preferences& p = c.prefs;
  EXPECT_EQ(p.SaveTo, "/data/out dir/");
  EXPECT_EQ(p.OutputManufacturer, "Apple \"quoted\" \\ name");
  EXPECT_EQ(p.OutputDevice, "line\nbreak");
  EXPECT_EQ(p.OutputResolution, "1280x720");
  EXPECT_EQ(p.OutputAspectRatio, "16:9");
  EXPECT_EQ(p.SaveOriginalTo, "/keep/");
  EXPECT_TRUE(p.SaveOriginal);
  EXPECT_EQ(p.ConvertTo, 3);
  EXPECT_EQ(p.MaxThreads, 7);
  EXPECT_FALSE(p.OverwriteOutputFile);
  EXPECT_EQ(p.DownloadVideoQuality, 2);
  EXPECT_TRUE(p.AcceptedDisclaimer);
  EXPECT_FALSE(p.SuggestPlayerFLV);
  // SuggestPlayerMP4 was never changed, so it keeps its default of true through the round trip.
  EXPECT_TRUE(p.SuggestPlayerMP4);
  EXPECT_EQ(p.UpdateCheckLast, 123);
  EXPECT_EQ(p.WindowX, -1200);
  EXPECT_EQ(p.WindowY, 40);
  EXPECT_EQ(p.WindowWidth, 900);
  EXPECT_EQ(p.WindowHeight, 650);
  EXPECT_FALSE(p.AdvancedOptionsShown);
  EXPECT_EQ(p.AddFilesFolder, "/media/camera/DCIM/");
}

// Conversions at once start at the cores this process may use, 1 to 10.
TEST(DefaultMaxThreadsTest, FollowsTheCoresThisProcessMayUse) {
  // Reads this process's own affinity mask, because the default follows that mask and not the
  // machine's core count.
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  int cores = CPU_COUNT(&before);
  // With 16 usable cores the expected default is 10. With 4 it is 4.
  EXPECT_EQ(DefaultMaxThreads(), std::clamp(cores, 1, 10));
  // As taskset or a container's CPU limit would leave it: one core.
  cpu_set_t one;
  CPU_ZERO(&one);
  // Keeps only the first CPU already in the mask, so the narrowed mask stays one the process is
  // allowed to use.
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &before)) continue;
    CPU_SET(cpu, &one);
    break;
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(DefaultMaxThreads(), 1);
  // Puts the original mask back so later tests in this process keep all their cores.
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
}

TEST_F(ConfigurationTest, FreshSaveWritesAllValuesAndNoTemporaryFile) {
  Configuration c;
  c.LoadFromRegistry();
  ASSERT_TRUE(c.SaveToRegistry());
  std::string text = ReadFile(Configuration::SettingsPath());
  // The expected MaxThreads line depends on the machine, so it is built from DefaultMaxThreads
  // instead of being written out.
  const std::string threads = "MaxThreads=" + std::to_string(DefaultMaxThreads());
  for (const char* line : {"AcceptedDisclaimer=0", "UpdateCheckLast=0", "UpdateCheckInterval=86400", threads.c_str(),
                           "OverwriteOutputFile=1", "ConvertTo=-1", "OutputKbps=\"\"", "ConverterStallSeconds=300",
                           "WindowWidth=0", "AdvancedOptionsShown=1"}) {
    // Each line is searched with a newline on both sides, so a longer key ending in the same text,
    // or a value with more after it, does not match.
    EXPECT_NE(text.find(std::string("\n") + line + "\n"), std::string::npos) << line;
  }
  // With the defaults, the file must hold exactly 29 '=' signs. Adding or dropping a saved field
  // changes this count.
  EXPECT_EQ(std::count(text.begin(), text.end(), '='), 29);
  int files = 0;
  // Only one entry may remain in the settings folder: any temporary file the save used must be
  // gone afterwards.
  for (auto& e : std::filesystem::directory_iterator(TempHome() + "/.config/Tarnwick")) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST_F(ConfigurationTest, OtherGroupsInTheFileSurviveASave) {
  // The [Window] group comes before [Preferences] and is unknown to Configuration. The save must
  // leave its lines as they were.
  WriteFile(Configuration::SettingsPath(), "[Window]\nGeometry=\"x\"\n[Preferences]\nMaxThreads=2\n");
  Configuration c;
  c.LoadFromRegistry();
  ASSERT_TRUE(c.SaveToRegistry());
  std::string text = ReadFile(Configuration::SettingsPath());
  EXPECT_NE(text.find("[Window]\nGeometry=\"x\"\n"), std::string::npos);
  EXPECT_NE(text.find("MaxThreads=2\n"), std::string::npos);
}

// A hand-edited file: texts bare or quoted, numbers bare. Only a number field
// without a number is of the wrong type; it is skipped on its own (the values
// after it still load, so the next save does not write defaults over them)
// and the log says so.
TEST_F(ConfigurationTest, HandEditedValuesLoadAndOnlyWrongTypesAreSkipped) {
  // The debug log settings belong to the global Config(), so the log is switched on there even
  // though a separate Configuration does the loading.
  Preferences& global = Config().prefs;
  std::filesystem::create_directories(global.debugLogFolder);
  std::filesystem::remove(global.debugLogFile);
  global.debugMask = LOG_GENERAL;
  WriteSettings(
      "SaveTo=/home/me/Films/\n"
      "OutputDevice = iPhone 15 \n"
      "OutputKbps=128\n"
      "OutputFormat=\"mp4\"\n"
      "ConvertTo=five\n"
      "MaxThreads=\"8\"\n"
      "OverwriteOutputFile=0\n"
      "SaveOriginal=\n"
      "UpdateCheckInterval=77\n"
      "NoValueHere\n");
  Configuration c;
  c.LoadFromRegistry();
  // Logging goes off right after the load, so only the load's messages are checked and the save
  // below writes nothing to the log.
  global.debugMask = 0;
  EXPECT_EQ(c.prefs.SaveTo, "/home/me/Films/");
  // Spaces around '=' and after a bare value are trimmed.
  EXPECT_EQ(c.prefs.OutputDevice, "iPhone 15");
  EXPECT_EQ(c.prefs.OutputKbps, "128");
  EXPECT_EQ(c.prefs.OutputFormat, "mp4");
  // ConvertTo=five is skipped and keeps its default of -1, yet UpdateCheckInterval, further down,
  // still loads as 77.
  EXPECT_EQ(c.prefs.ConvertTo, -1);
  // A quoted number counts as a text, so MaxThreads="8" is skipped instead of being read as 8.
  EXPECT_EQ(c.prefs.MaxThreads, DefaultMaxThreads());
  EXPECT_FALSE(c.prefs.OverwriteOutputFile);
  // An empty value for a number field is a wrong type too, so SaveOriginal stays false.
  EXPECT_FALSE(c.prefs.SaveOriginal);
  EXPECT_EQ(c.prefs.UpdateCheckInterval, 77);
  std::string log = ReadFile(global.debugLogFile);
  for (const char* line :
       {"ConvertTo has the wrong type (not a whole number), skipped",
        "MaxThreads has the wrong type (a quoted text), skipped",
        "SaveOriginal has the wrong type (not a whole number), skipped", "unreadable line skipped: NoValueHere"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;

  // Our own save writes the texts quoted and the numbers bare.
  ASSERT_TRUE(c.SaveToRegistry());
  std::string text = ReadFile(Configuration::SettingsPath());
  // A text written bare by hand comes back quoted after the save.
  EXPECT_NE(text.find("\nOutputKbps=\"128\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nUpdateCheckInterval=77\n"), std::string::npos) << text;
}

// A SaveTo line above the group, or after a broken header, was once written
// into the group by the next save, and the start after that converted into it.
TEST_F(ConfigurationTest, StrayLinesOutsideTheGroupStayOutside) {
  // Each case puts a SaveTo line where the parser must not take it as part of the group. The first
  // places it before any header, the second after a header missing its closing bracket, and the
  // third after an unclosed header of another name.
  struct Case {
    std::string file;
    std::string outside;  // found unchanged after two starts that saved
  } cases[] = {
      {"SaveTo=\"/x/\"\n[Preferences]\nMaxThreads=2\n", "SaveTo=\"/x/\"\n[Preferences]\n"},
      {"[Preferences]\nMaxThreads=2\n[Preferences\nSaveTo=\"/x/\"\n", "\n[Preferences\nSaveTo=\"/x/\"\n"},
      {"[Preferences]\nMaxThreads=2\n[Other\nSaveTo=/x/\n", "\n[Other\nSaveTo=/x/\n"},
  };
  for (const Case& k : cases) {
    WriteFile(Configuration::SettingsPath(), k.file);
    // Two load-and-save rounds. If the first save pulled the stray line into the group, the second
    // load would read it as SaveTo.
    for (int start = 0; start < 2; ++start) {
      Configuration c;
      c.LoadFromRegistry();
      // SaveTo stays the default both times, while MaxThreads=2 inside the group loads. This shows
      // the group boundaries were found correctly.
      EXPECT_EQ(c.prefs.SaveTo, Videos()) << k.file << start;
      EXPECT_EQ(c.prefs.MaxThreads, 2) << k.file << start;
      ASSERT_TRUE(c.SaveToRegistry());
    }
    std::string text = ReadFile(Configuration::SettingsPath());
    EXPECT_NE(text.find(k.outside), std::string::npos) << text;
    // find and rfind give the same position only when the text occurs once, so any copy anywhere
    // in the file fails this check.
    EXPECT_EQ(text.find("SaveTo=\"/x/\""), text.rfind("SaveTo=\"/x/\"")) << text;  // not copied into the group
  }
}

// What the settings file holds is loaded as something usable: numbers kept in
// range, folders absolute with their trailing separator, defaults for what is
// empty or unreadable.
TEST_F(ConfigurationTest, StoredValuesLoadAsUsableOnes) {
  // Holds the defaults for every field a case leaves out, so each case names only the values it
  // expects to differ.
  struct Loaded {
    int convertTo = -1;
    int maxThreads = DefaultMaxThreads();
    int stallSeconds = 300;
    std::string saveTo = Videos();
    std::string saveOriginalTo = Videos() + "OriginalVideos/";
  };
  struct Case {
    const char* stored;
    Loaded loaded;
  } cases[] = {
      {"ConvertTo=12\nMaxThreads=0\nConverterStallSeconds=0\n", {.convertTo = 0, .maxThreads = 1}},
      {"ConvertTo=11\nMaxThreads=10\nConverterStallSeconds=10\n",
       {.convertTo = 11, .maxThreads = 10, .stallSeconds = 10}},
      {"ConvertTo=-5\nMaxThreads=-3\nConverterStallSeconds=-7\n", {.convertTo = -5, .maxThreads = 1}},
      {"ConvertTo=0\nMaxThreads=11\nConverterStallSeconds=9\n", {.convertTo = 0, .maxThreads = 10, .stallSeconds = 10}},
      {"ConvertTo=1\nMaxThreads=1\nConverterStallSeconds=600\n",
       {.convertTo = 1, .maxThreads = 1, .stallSeconds = 600}},
      {"ConverterStallSeconds=2147483647\n", {.stallSeconds = 86400}},
      {"ConverterStallSeconds=soon\n", {}},
      {"SaveTo=\"/media/out\"\nSaveOriginalTo=\"/keep\"\n", {.saveTo = "/media/out/", .saveOriginalTo = "/keep/"}},
      {"SaveTo=\"\"\nSaveOriginalTo=\"\"\n", {}},
      {"SaveTo=\nSaveOriginalTo=\n", {}},
      {"SaveTo=\"/\"\nSaveOriginalTo=\"/\"\n", {.saveTo = "/"}},
      {"SaveTo=Films\n", {.saveTo = TempHome() + "/Films/"}},
  };
  // Worked through the table: ConvertTo=12 becomes 0, while 11, 1, 0 and -5 stay as stored.
  // MaxThreads is held to 1..10, so 0 and -3 give 1 and 11 gives 10. ConverterStallSeconds of 0,
  // -7 or "soon" fall back to 300, 9 rises to 10, and 2147483647 is capped at 86400.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.stored);
    WriteSettings(k.stored);
    Configuration c;
    c.LoadFromRegistry();
    EXPECT_EQ(c.prefs.ConvertTo, k.loaded.convertTo);
    EXPECT_EQ(c.prefs.MaxThreads, k.loaded.maxThreads);
    EXPECT_EQ(c.prefs.ConverterStallSeconds, k.loaded.stallSeconds);
    // An empty SaveTo or SaveOriginalTo, quoted or bare, loads the default. "/" is kept for
    // SaveTo, but SaveOriginalTo falls back to its default. A relative Films is taken from the
    // home folder.
    EXPECT_EQ(c.prefs.SaveTo, k.loaded.saveTo);
    EXPECT_EQ(c.prefs.SaveOriginalTo, k.loaded.saveOriginalTo);
  }
}

// The folder a job writes into: absolute and ending in "/", whatever the
// settings file or the dialog holds.
TEST_F(ConfigurationTest, UsableOutputFolderIsAbsolute) {
  // home ends in a slash, so each expected folder reads as home plus the relative part.
  std::string home = TempHome() + "/";
  struct Case {
    std::string saveTo;
    std::string folder;
  } cases[] = {
      {"", Videos()},
      {"/", "/"},
      {"/media/out", "/media/out/"},
      {"/media/out/", "/media/out/"},
      {"Films", home + "Films/"},
      {"Films/Kids/", home + "Films/Kids/"},
      {"./Films", home + "./Films/"},
      {"~", home},
      {"~/Films", home + "Films/"},
      {"~other/Films", home + "~other/Films/"},
  };
  // Only a bare ~ or a ~/ prefix means the home folder. ~other/Films is treated as an ordinary
  // relative name, and ./ is kept as written rather than tidied away.
  for (const Case& k : cases) EXPECT_EQ(UsableOutputFolder(k.saveTo), k.folder) << k.saveTo;
}

TEST_F(ConfigurationTest, FolderDefaultsFollowTheUserDirs) {
  // The video folder in user-dirs is given through $HOME, and both folder defaults follow it. The
  // file is removed before the checks, so a failed expectation cannot leave it behind for the next
  // test.
  WriteFile(TempHome() + "/.config/user-dirs.dirs", "XDG_VIDEOS_DIR=\"$HOME/Movies\"\n");
  Configuration c;
  c.LoadFromRegistry();
  std::filesystem::remove(TempHome() + "/.config/user-dirs.dirs");
  EXPECT_EQ(c.prefs.SaveTo, TempHome() + "/Movies/");
  EXPECT_EQ(c.prefs.SaveOriginalTo, TempHome() + "/Movies/OriginalVideos/");
}

TEST_F(ConfigurationTest, UnwritableFileFailsTheSaveAndKeepsTheValues) {
  // A directory at the settings path makes the file impossible to read or write.
  std::filesystem::create_directories(Configuration::SettingsPath());  // a folder where the file belongs
  Configuration c;
  c.prefs.MaxThreads = 6;
  // The failed save leaves the in-memory value as set. The cause in the text below is a reading
  // error, from the save's read of the existing file.
  EXPECT_FALSE(c.SaveToRegistry());
  EXPECT_EQ(c.prefs.MaxThreads, 6);
  // Where, why, and for how long the settings still hold.
  EXPECT_EQ(c.NotSavedText(), "Your settings could not be saved to " + Configuration::SettingsPath() +
                                  ". They apply until Norvale is closed.\n\nreading " + Configuration::SettingsPath() +
                                  ": Is a directory");
}

// Values a later version wrote and the user's own notes are kept by a save
// of this version.
TEST_F(ConfigurationTest, SaveKeepsValuesItDoesNotKnow) {
  // A comment line and an unknown key sit inside the group. The save changes MaxThreads in place
  // and keeps both of them.
  WriteSettings("# chosen by hand\nMaxThreads=2\nSomethingNewer=\"kept\"\n");
  Configuration c;
  c.LoadFromRegistry();
  c.prefs.MaxThreads = 3;
  ASSERT_TRUE(c.SaveToRegistry());
  std::string saved = ReadFile(Configuration::SettingsPath());
  // rfind at position 0 checks that the file starts with this text, so the comment must stay right
  // under the header.
  EXPECT_EQ(saved.rfind("[Preferences]\n# chosen by hand\n", 0), 0u) << saved;
  EXPECT_NE(saved.find("\nMaxThreads=3\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\nSomethingNewer=\"kept\"\n"), std::string::npos) << saved;
}

// The text gives the file, line and thread of the Prefs_Lock call. A second lock by the same
// thread does not block, and after the two matching unlocks the text reads No-one again.
TEST_F(ConfigurationTest, LockOwnerTextFollowsTheHolder) {
  Configuration c;
  EXPECT_EQ(c.prefsLockedBy(), "No-one");
  c.Prefs_Lock("Caller.cpp", 42);
  std::string expected = "Caller.cpp:42, thread: " + std::to_string(platform::CurrentThreadId());
  EXPECT_EQ(c.prefsLockedBy(), expected);
  c.Prefs_Lock("Caller.cpp", 43);  // re-entrant for the holder
  c.Prefs_Unlock("Caller.cpp", 44);
  c.Prefs_Unlock("Caller.cpp", 45);
  EXPECT_EQ(c.prefsLockedBy(), "No-one");
}

// This test thread holds the lock. The waiter thread blocks in Prefs_Lock and, for each slice that
// runs out, logs who holds the lock.
TEST_F(ConfigurationTest, WaitingThreadTracesTheHolderEverySlice) {
  Preferences& p = Config().prefs;
  std::filesystem::create_directories(p.debugLogFolder);
  std::filesystem::remove(p.debugLogFile);
  p.debugMask = LOG_PREFS_LOCK | LOG_PREFS_UNLOCK;
  Configuration c;
  c.Prefs_Lock("Holder.cpp", 1);
  uint64_t holder = platform::CurrentThreadId();
  std::atomic<bool> got{false};
  std::thread waiter([&] {
    c.Prefs_Lock("Waiter.cpp", 2);
    got = true;
    c.Prefs_Unlock("Waiter.cpp", 3);
  });
  // Wait until the waiter has logged at least one timed-out slice (500 ms),
  // for 30 s at most; the holder lets go either way, so the waiter ends.
  std::string log;
  bool sliceLogged = false;
  for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       !sliceLogged && std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    log = ReadFile(p.debugLogFile);
    // The log file is read again every 50 ms until it holds the waiter's first timed-out slice.
    sliceLogged = log.find("WaitForSingleObject returned 258") != std::string::npos;
  }
  EXPECT_TRUE(sliceLogged) << log;
  EXPECT_FALSE(got);
  // A thread that does not hold the lock cannot release it; the trace says so.
  std::thread stranger([&] { c.Prefs_Unlock("Stranger.cpp", 5); });
  stranger.join();
  EXPECT_FALSE(got);
  // Only the holder's own unlock lets the waiter in. The waiter then logs a wait that returned 0
  // and finishes, so join returns.
  c.Prefs_Unlock("Holder.cpp", 4);
  waiter.join();
  p.debugMask = 0;
  log = ReadFile(p.debugLogFile);
  EXPECT_NE(log.find("(Waiter.cpp:2) WaitForSingleObject returned 258. Locked by [Holder.cpp:1, thread: " +
                     std::to_string(holder) + "]"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("(Waiter.cpp:2) WaitForSingleObject returned 0."), std::string::npos);
  EXPECT_NE(log.find("(Stranger.cpp:5) @@@ FAILED. Error code 1"), std::string::npos) << log;
}

}  // namespace
