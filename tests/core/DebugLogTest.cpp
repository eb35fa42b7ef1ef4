/*
 * Checks DebugLog, which appends a line holding the time, the thread id and the message to the log
 * file in the data folder whenever the call's category bit is set in the global debugMask. It also
 * checks DebugLogInit, which rotates the three log files at start-up. Each test starts and ends
 * with the mask at 0 and begins with no current log file, so it sees only its own lines. Tests
 * that expect output create the log folder first.
 */
#include "core/Configuration.h"
#include "core/DebugLog.h"
#include "platform/fakes/Fakes.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <thread>

namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

class DebugLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The mask lives in the process-wide preferences, so it is reset before and after every test.
    prefs().debugMask = 0;
    std::filesystem::remove(prefs().debugLogFile);
  }
  void TearDown() override { prefs().debugMask = 0; }
  static Preferences& prefs() { return Config().prefs; }
};

TEST_F(DebugLogTest, LogFilesLiveInTheDataFolder) {
  std::string data = testing_support::TempHome() + "/.local/share/Norvale/";
  EXPECT_EQ(prefs().debugLogFile, data + "log.txt");
  EXPECT_EQ(prefs().debugLogFile1, data + "log.1.txt");
  EXPECT_EQ(prefs().debugLogFile2, data + "log.2.txt");
  EXPECT_EQ(prefs().debugLogFolder, data);
}

TEST_F(DebugLogTest, MaskDecidesWhatIsWritten) {
  // With the mask at 0 nothing is written, and the file is not even created.
  DebugLog(LOG_GENERAL, "nothing while off");
  EXPECT_FALSE(std::filesystem::exists(prefs().debugLogFile));

  std::filesystem::create_directories(prefs().debugLogFolder);
  // A line is written only when its category is in the mask, so the LOG_WORKER line appears and
  // the LOG_GENERAL line does not.
  prefs().debugMask = LOG_WORKER;
  DebugLog(LOG_GENERAL, "main window line");
  DebugLog(LOG_WORKER, "worker line %d", 7);
  std::string log = ReadFile(prefs().debugLogFile);
  EXPECT_EQ(log.find("main window line"), std::string::npos);
  EXPECT_NE(log.find(": worker line 7\n"), std::string::npos);
}

TEST_F(DebugLogTest, LineCarriesTimeThreadAndMessage) {
  platform::FakeClock clock;
  // While useClock lives, DebugLog reads the time from the fake clock.
  platform::ScopedClock useClock(&clock);
  std::filesystem::create_directories(prefs().debugLogFolder);
  prefs().debugMask = 0xFFFFFFFF;

  clock.set(0, 0, 0, 0);
  DebugLog(LOG_GENERAL, "midnight");
  clock.set(14, 3, 7, 45);
  // A % inside an argument comes out unchanged.
  DebugLog(LOG_QUEUE_LOCK, "%s", "percent % kept");

  std::string log = ReadFile(prefs().debugLogFile);
  std::smatch m;
  // The time is written as hhmmss-mmm from the clock's hour, minute, second and millisecond, so
  // set(14, 3, 7, 45) gives 140307-045.
  ASSERT_TRUE(
      std::regex_search(log, m, std::regex("^000000-000 (\\d+): midnight\n140307-045 (\\d+): percent % kept\n$")))
      << log;
  EXPECT_GE(m[1].str().size(), 4u);  // zero-padded to four digits at least
  EXPECT_EQ(m[1].str(), m[2].str());
  EXPECT_EQ(std::stoull(m[1].str()), platform::CurrentThreadId());
}

TEST_F(DebugLogTest, LongMessagesAreCut) {
  std::filesystem::create_directories(prefs().debugLogFolder);
  prefs().debugMask = LOG_GENERAL;
  DebugLog(LOG_GENERAL, "%s", std::string(10000, 'x').c_str());
  std::string log = ReadFile(prefs().debugLogFile);
  size_t start = log.find(": ") + 2;
  // What follows ": " up to the final newline must be exactly kDebugLogMessageMax of the 10000
  // characters written.
  EXPECT_EQ(log.size() - start - 1, static_cast<size_t>(kDebugLogMessageMax));
}

TEST_F(DebugLogTest, ThreadsWriteWholeLines) {
  std::filesystem::create_directories(prefs().debugLogFolder);
  prefs().debugMask = LOG_WORKER;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i) DebugLog(LOG_WORKER, "thread %d line %d", t, i);
    });
  for (auto& th : threads) th.join();
  std::string log = ReadFile(prefs().debugLogFile);
  // Four threads writing 50 lines each gives 200 newlines. The whole-file regex fails if any line
  // was split or mixed with another.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 200);
  EXPECT_TRUE(std::regex_match(log, std::regex("(\\d{6}-\\d{3} \\d{4,}: thread \\d line \\d+\n)+")));
}

// Rotation happens once per process, at start-up, so it gets a test of its own.
TEST_F(DebugLogTest, StartWithLogOnRotatesTheFiles) {
  WriteFile(prefs().debugLogFile, "current\n");
  WriteFile(prefs().debugLogFile1, "previous\n");
  WriteFile(prefs().debugLogFile2, "oldest\n");
  prefs().debugMask = 0xFFFFFFFF;
  // Each file moves down one place: log.2 now holds what log.1 held, the old log.2 text is gone,
  // and the current log starts empty.
  DebugLogInit();
  EXPECT_EQ(ReadFile(prefs().debugLogFile), "");
  EXPECT_EQ(ReadFile(prefs().debugLogFile1), "current\n");
  EXPECT_EQ(ReadFile(prefs().debugLogFile2), "previous\n");
}

}  // namespace
