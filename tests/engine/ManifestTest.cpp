// The record of finished outputs that --resume keeps in an output folder,
// and the JSON lines it is written in.
#include "core/JsonLine.h"
#include "engine/Manifest.h"
#include "platform/fakes/FaultFileSystem.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(JsonLineTest, TextsComeBackByteForByte) {
  const std::vector<std::string> texts = {
      "",
      "plain.mp4",
      "quote \" backslash \\ slash /",
      "new\nline, tab\t, return\r, bell\x07, delete\x7f",
      "latin1-\xe9t\xe9",                         // not UTF-8: kept as bytes
      "utf8-\xc3\xa9t\xc3\xa9 \xf0\x9f\x8e\xac",  // é and a clapper board
      "cut \xe2\x82",                             // a UTF-8 sequence cut short
      "surrogate \xed\xa0\x80",                   // no UTF-8 either
  };
  for (const std::string& text : texts) {
    std::string line = JsonLine().text("t", text).integer("n", -42).real("r", 1.5).null("z").line();
    ASSERT_EQ(line.back(), '\n');
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
    auto fields = ParseJsonLine(line);
    ASSERT_TRUE(fields) << line;
    EXPECT_EQ(fields->text("t"), text) << line;
    EXPECT_EQ(fields->integer("n"), -42);
    EXPECT_EQ(fields->real("r"), 1.5);
    EXPECT_FALSE(fields->text("z") || fields->real("z"));
  }
  // What other writers may put: escapes of characters past Latin-1.
  auto other = ParseJsonLine(R"({"t": "\u00e9\u20ac\ud83c\udfac", "b": true})");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->text("t"), "\xe9\xe2\x82\xac\xf0\x9f\x8e\xac");
}

TEST(JsonLineTest, WhatIsNoFlatObjectIsRefused) {
  for (const char* line : {"", "{", "[]", R"({"a":1} x)", R"({"a":"open)", R"({"a" 1})", R"({"a":{"b":1}})",
                           R"({"a":1,})", R"({"a":"\x"})", R"({"a":"\ud800"})", "{\"a\":\"raw\ttab\"}", R"({"a":1e})"})
    EXPECT_FALSE(ParseJsonLine(line)) << line;
}

class ManifestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testing_support::MakeTempDir("manifest");
    source = testing_support::WriteFile(dir + "clip.avi", "source bytes");
    folder = dir + "out/";
    fs::create_directory(folder);
  }

  ManifestEntry Converted(const std::string& output, const std::string& cmd = "-i @INPUT@ @OUTPUT@") {
    ManifestEntry e = ManifestKey(files, source, "ffmpeg", cmd, ".mp4");
    e.output = output;
    testing_support::WriteFile(folder + output, "output");
    e.outputSize = static_cast<int64_t>(fs::file_size(folder + output));
    e.outputSeconds = 12.5;
    return e;
  }

  platform::FileSystem& files = platform::SystemFileSystem();
  std::string dir, source, folder;
};

TEST_F(ManifestTest, FindsTheOutputOfTheSameSourceAndChoices) {
  OutputManifests manifests;
  ManifestEntry key = ManifestKey(files, source, "ffmpeg", "-i @INPUT@ @OUTPUT@", ".mp4");
  EXPECT_FALSE(manifests.findFinished(files, folder, key));
  ASSERT_EQ(manifests.record(files, folder, Converted("clip_1.mp4")), 0);

  // Another object, as the next run would read it.
  OutputManifests next;
  auto found = next.findFinished(files, folder, key);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->output, "clip_1.mp4");
  EXPECT_EQ(found->outputSeconds, 12.5);
  // Other choices are another conversion.
  EXPECT_FALSE(
      next.findFinished(files, folder, ManifestKey(files, source, "ffmpeg", "-i @INPUT@ -an @OUTPUT@", ".mp4")));
  // An output that is gone, or not as it was written, is no finished output.
  testing_support::WriteFile(folder + "clip_1.mp4", "longer output");
  EXPECT_FALSE(next.findFinished(files, folder, key));
  // A source changed since is told apart from one never recorded.
  ASSERT_EQ(next.record(files, folder, Converted("clip_2.mp4")), 0);
  testing_support::WriteFile(source, "other source bytes");
  bool changed = false;
  EXPECT_FALSE(next.findFinished(files, folder, ManifestKey(files, source, "ffmpeg", key.cmd, ".mp4"), &changed));
  EXPECT_TRUE(changed);
}

TEST_F(ManifestTest, DamagedLinesArePassedOver) {
  ManifestEntry outside = Converted("clip.mp4");
  outside.output = "../clip.avi";  // a line must never vouch for a file outside the folder
  const std::string good = ManifestLine(Converted("clip.mp4"));
  testing_support::WriteFile(folder + kManifestName, "not json\n" + ManifestLine(outside) + "{\"source\":\"" + source +
                                                         "\"}\n" + good.substr(0, good.size() / 2));
  OutputManifests manifests;
  ManifestEntry key = ManifestKey(files, source, "ffmpeg", "-i @INPUT@ @OUTPUT@", ".mp4");
  EXPECT_FALSE(manifests.findFinished(files, folder, key));
  // The next line starts on a line of its own after the cut one.
  ASSERT_EQ(manifests.record(files, folder, Converted("clip.mp4")), 0);
  EXPECT_TRUE(OutputManifests().findFinished(files, folder, key));
  EXPECT_TRUE(manifests.findFinished(files, folder, key));
}

TEST_F(ManifestTest, ALinkInTheRecordsPlaceIsNotFollowed) {
  std::string target = testing_support::WriteFile(dir + "elsewhere", "");
  fs::create_symlink(target, folder + kManifestName);
  OutputManifests manifests;
  EXPECT_NE(manifests.record(files, folder, Converted("clip.mp4")), 0);
  EXPECT_EQ(testing_support::ReadFile(target), "");
}

// Counts the reads of whole files.
class CountingFileSystem : public platform::FileSystemWrapper {
 public:
  CountingFileSystem() : FileSystemWrapper(platform::SystemFileSystem()) {}
  int readWhole(const std::string& p, std::string* c) override {
    ++reads;
    return target_.readWhole(p, c);
  }
  std::atomic<int> reads{0};
};

// Runs on several machines append to one record at once: every line stays
// whole, and a run reads the record again only when others added to it.
TEST_F(ManifestTest, ConcurrentRunsAppendWholeLines) {
  constexpr int kEach = 200;
  std::vector<std::string> sources;
  for (int i = 0; i < 2 * kEach; ++i)
    sources.push_back(testing_support::WriteFile(dir + "s" + std::to_string(i) + ".avi", std::string(i % 7, 'x')));
  testing_support::WriteFile(folder + "out.mp4", "output");
  auto run = [&](int first) {
    OutputManifests own;
    for (int i = first; i < first + kEach; ++i) {
      ManifestEntry e = ManifestKey(files, sources[static_cast<size_t>(i)], "ffmpeg", "-i @INPUT@ @OUTPUT@", ".mp4");
      e.output = "out.mp4";
      e.outputSize = 6;
      ASSERT_EQ(own.record(files, folder, e), 0);
    }
  };
  std::thread a(run, 0), b(run, kEach);
  a.join();
  b.join();

  CountingFileSystem counting;
  OutputManifests reader;
  for (const std::string& s : sources)
    EXPECT_TRUE(reader.findFinished(counting, folder, ManifestKey(files, s, "ffmpeg", "-i @INPUT@ @OUTPUT@", ".mp4")))
        << s;
  EXPECT_EQ(counting.reads.load(), 1);
  // This run's own lines need no reading again; another run's do.
  ManifestEntry mine = ManifestKey(files, sources[0], "ffmpeg", "-i @INPUT@ -an @OUTPUT@", ".mp4");
  mine.output = "out.mp4";
  mine.outputSize = 6;
  ASSERT_EQ(reader.record(counting, folder, mine), 0);
  EXPECT_TRUE(reader.findFinished(counting, folder, mine));
  EXPECT_EQ(counting.reads.load(), 1);
  mine.cmd = "-i @INPUT@ -vn @OUTPUT@";
  ASSERT_EQ(OutputManifests().record(files, folder, mine), 0);
  EXPECT_TRUE(reader.findFinished(counting, folder, mine));
  EXPECT_EQ(counting.reads.load(), 2);
}

}  // namespace
