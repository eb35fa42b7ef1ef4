// Several real headless runs into one output folder at once, and a source
// converted into its own folder: every run's reported file holds its own
// source's picture, and no source is touched.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

using testing_support::MakeTempDir;
using testing_support::ProgramResult;
using testing_support::RunProgram;

// A one-second clip of one plain colour.
std::string ColourClip(const std::string& path, const char* colour) {
  fs::create_directories(fs::path(path).parent_path());
  ProgramResult r =
      RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                  std::string("color=c=") + colour + ":s=160x120:r=15:d=1", "-c:v", "mpeg4", "-an", path});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  return path;
}

// "red" or "blue": which of the two the first picture of a file mostly is.
std::string ColourOf(const std::string& path) {
  ProgramResult r = RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-frames:v", "1", "-vf", "scale=1:1",
                                "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
  if (r.exitCode != 0 || r.output.size() != 3) return "unreadable: " + r.output;
  auto red = static_cast<unsigned char>(r.output[0]);
  auto blue = static_cast<unsigned char>(r.output[2]);
  return red > blue ? "red" : "blue";
}

// The "SOURCE -> OUTPUT" lines of a run, by output.
std::vector<std::string> ReportedOutputs(const std::string& output) {
  std::vector<std::string> files;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    size_t arrow = line.find(" -> ");
    if (arrow != std::string::npos) files.push_back(line.substr(arrow + 4));
  }
  return files;
}

std::vector<std::string> Headless(const std::string& out, bool overwrite, const std::vector<std::string>& extra) {
  std::vector<std::string> args = {NORVALE_PROGRAM, "--headless", "--manufacturer",
                                   "Android",       "--device",   "Android phone (older, SD)",
                                   "--output",      out,          overwrite ? "--overwrite" : "--no-overwrite"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

TEST(SharedFolder, RunsStartedTogetherKeepEachOthersOutputs) {
  std::string dir = MakeTempDir("shared");
  const std::string red = ColourClip(dir + "a/same.avi", "red");
  const std::string blue = ColourClip(dir + "b/same.avi", "blue");
  for (bool overwrite : {true, false}) {
    std::string out = MakeTempDir("out");
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(testing::Message() << (overwrite ? "overwrite" : "no overwrite") << ", round " << round);
      ProgramResult first, second;
      std::thread a([&] { first = RunProgram(Headless(out, overwrite, {red})); });
      std::thread b([&] { second = RunProgram(Headless(out, overwrite, {blue})); });
      a.join();
      b.join();
      ASSERT_EQ(first.exitCode, 0) << first.output;
      ASSERT_EQ(second.exitCode, 0) << second.output;
      std::vector<std::string> redFiles = ReportedOutputs(first.output);
      std::vector<std::string> blueFiles = ReportedOutputs(second.output);
      ASSERT_EQ(redFiles.size(), 1u) << first.output;
      ASSERT_EQ(blueFiles.size(), 1u) << second.output;
      EXPECT_NE(redFiles[0], blueFiles[0]);
      EXPECT_EQ(ColourOf(redFiles[0]), "red") << redFiles[0];
      EXPECT_EQ(ColourOf(blueFiles[0]), "blue") << blueFiles[0];
    }
    // Without overwriting each round added its two files. With it, one run
    // of a later round replaced "same.mp4" from before and the other, finding
    // it replaced, took the next free name (numbered names are never
    // overwritten). None was lost and no part file stayed.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(out)) names.push_back(entry.path().filename());
    EXPECT_EQ(names.size(), overwrite ? 4u : 6u) << ::testing::PrintToString(names);
  }
}

TEST(SharedFolder, AFileConvertedIntoItsOwnFolderGoesBesideIt) {
  // A phone MP4 in the Videos folder, converted into the Videos folder.
  std::string videos = MakeTempDir("Videos");
  std::string source = ColourClip(videos + "holiday.mp4", "red");
  std::string before = testing_support::ReadFile(source);
  for (bool overwrite : {true, false}) {
    ProgramResult r = RunProgram(Headless(videos, overwrite, {source}));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::vector<std::string> files = ReportedOutputs(r.output);
    ASSERT_EQ(files.size(), 1u) << r.output;
    EXPECT_EQ(fs::path(files[0]).parent_path(), fs::path(videos).parent_path());
    EXPECT_NE(fs::path(files[0]).filename(), "holiday.mp4");
    EXPECT_EQ(fs::path(files[0]).filename().string().rfind("holiday_", 0), 0u) << files[0];
    EXPECT_EQ(ColourOf(files[0]), "red");
  }
  EXPECT_EQ(testing_support::ReadFile(source), before);
}

}  // namespace
