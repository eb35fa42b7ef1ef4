/*
 * Checks how a converter command line is built and how the converter program is found. Templates
 * are split into words with quotes honoured before the paths replace @INPUT@ and @OUTPUT@ inside
 * them. The converter is looked up by bare name, first as an executable in the program folder's
 * 3rdparty subfolder, then on PATH. The location test sets PATH and the working folder back before
 * it ends.
 */
#include "engine/ConverterCommand.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace {

using Args = std::vector<std::string>;

TEST(ConverterArguments, PlaceholdersAreFilledInsideSplitArguments) {
  auto argv = BuildConverterArguments("/usr/bin/ffmpeg", "-y -i @INPUT@ -vf 'scale=96:72' \"@OUTPUT@\"",
                                      "/v/my clip.avi", "/out/my clip.mp4");
  ASSERT_TRUE(argv);
  EXPECT_EQ(*argv, (Args{"/usr/bin/ffmpeg", "-y", "-i", "/v/my clip.avi", "-vf", "scale=96:72", "/out/my clip.mp4"}));

  argv = BuildConverterArguments("ffmpeg", "", "/a", "/b");
  ASSERT_TRUE(argv);
  EXPECT_EQ(*argv, (Args{"ffmpeg"}));

  // An unclosed quote makes the whole template unusable, so the result is empty rather than a
  // guess.
  EXPECT_FALSE(BuildConverterArguments("ffmpeg", "-i @INPUT@ 'unbalanced", "/a", "/b"));
}

TEST(ConverterArguments, APathIsAlwaysExactlyOneArgumentAndIsNeverExpanded) {
  // Quotes, shell characters, a newline and both placeholders inside one path: none of it is
  // split, expanded or replaced again once the path is in.
  const std::string tricky = "/v/a b'c\"d$HOME;rm -rf x`id`\n\xc3\xa9@OUTPUT@-@INPUT@.avi";
  auto argv = BuildConverterArguments("ffmpeg", "-i @INPUT@ -o @OUTPUT@ x@INPUT@y", tricky, "/out/o.mp4");
  ASSERT_TRUE(argv);
  EXPECT_EQ(*argv, (Args{"ffmpeg", "-i", tricky, "-o", "/out/o.mp4", "x" + tricky + "y"}));
}

TEST(ConverterLocation, BundledCopyBesideTheProgramComesFirst) {
  std::string programFolder = testing_support::MakeTempDir("program");
  std::string pathFolder = testing_support::MakeTempDir("path");
  std::string onPath = testing_support::WriteFile(pathFolder + "converter", "#!/bin/true\n");
  ::chmod(onPath.c_str(), 0755);
  // PATH becomes only the temporary folder, without its trailing slash, so nothing else on the
  // system can be found.
  std::string oldPath = std::getenv("PATH");
  ::setenv("PATH", pathFolder.substr(0, pathFolder.size() - 1).c_str(), 1);

  EXPECT_EQ(FindConverter("converter", programFolder), onPath);  // nothing bundled
  std::string bundled = testing_support::WriteFile(programFolder + "3rdparty/converter", "#!/bin/true\n");
  EXPECT_EQ(FindConverter("converter", programFolder), onPath);  // bundled but not executable
  ::chmod(bundled.c_str(), 0755);
  EXPECT_EQ(FindConverter("converter", programFolder), bundled);
  EXPECT_EQ(FindConverter("missing", programFolder), "");
  EXPECT_EQ(FindConverter("", programFolder), "");
  // Only names: a path, even to a program that is there, finds nothing.
  const std::string here = testing_support::MakeTempDir("cwd");
  for (const char* name : {"converter", "sub/converter"})
    ::chmod(testing_support::WriteFile(here + name, "#!/bin/true\n").c_str(), 0755);
  // here ends in a slash, so its parent_path is the folder itself and leaf is that folder's own
  // name.
  const std::string leaf = std::filesystem::path(here).parent_path().filename();
  const std::string saved = std::filesystem::current_path();
  std::filesystem::current_path(here);
  for (const std::string& path : {onPath, bundled, std::string("./converter"), "../" + leaf + "/converter",
                                  std::string("sub/converter"), std::string("."), std::string("..")}) {
    EXPECT_EQ(FindConverter(path, programFolder), "") << path;
  }
  std::filesystem::current_path(saved);

  ::setenv("PATH", oldPath.c_str(), 1);
}

TEST(ConverterLocation, ProgramFolderIsTheFolderOfThisExecutable) {
  std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(std::filesystem::exists(folder + "engine_tests"));
}

}  // namespace
