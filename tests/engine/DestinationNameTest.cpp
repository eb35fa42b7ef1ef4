#include "engine/DownloadQueueThread.h"
#include "engine/OutputFile.h"
#include "platform/fakes/FakeEventLoop.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <chrono>

#include <filesystem>

namespace {

using testing_support::MakeTempDir;
using testing_support::ReadFile;
using testing_support::WriteFile;

// A run that began a second from now: every file a test made so far was
// there before it.
EngineEnv StartingSoon() {
  EngineEnv env;
  env.runStartSeconds = ::time(nullptr) + 1;
  return env;
}

// A run that began when path was last changed: that file counts as written
// by the run (the same instant is "after", on the side of keeping).
EngineEnv StartedWith(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  EngineEnv env;
  env.runStartSeconds = st.st_ctim.tv_sec;
  env.runStartNanoseconds = st.st_ctim.tv_nsec;
  return env;
}

// A worker whose thread never starts: only its name choice is used.
struct Worker {
  explicit Worker(const EngineEnv& env = StartingSoon()) : thread(&info, env) {}
  platform::FakeEventLoop loop;
  DownloadQueueThreadInfo info{0, &loop};
  DownloadQueueThread thread;

  std::string choose(const std::string& source, const std::string& folder, bool overwrite,
                     const std::string& ext = ".mp4") {
    std::string destination, error;
    if (!thread.chooseDestination(source, ext, folder, overwrite, destination, error)) return "error: " + error;
    return destination;
  }
};

TEST(DestinationName, FreeNamesFollowTheSourceName) {
  struct Case {
    const char* source;              // inside the source folder
    std::vector<const char*> there;  // files already in the output folder
    bool overwrite;
    const char* expected;  // inside the output folder
  };
  const Case cases[] = {
      {"clip.avi", {}, false, "clip.mp4"},
      {"clip.avi", {"clip.mp4"}, false, "clip_1.mp4"},
      {"clip.avi", {"clip.mp4", "clip_1.mp4"}, false, "clip_2.mp4"},
      {"clip.avi", {"clip.mp4"}, true, "clip.mp4"},
      {"clip", {}, false, "clip.mp4"},
      {"a.b.avi", {"a.b.mp4"}, false, "a.b_1.mp4"},
  };
  for (const Case& c : cases) {
    std::string sources = MakeTempDir("src");
    std::string out = MakeTempDir("out");
    for (const char* name : c.there) WriteFile(out + name, "old");
    Worker worker;
    EXPECT_EQ(worker.choose(sources + c.source, out, c.overwrite), out + c.expected) << c.source;
    // Nothing is deleted when the name is chosen: an old file is replaced
    // only once the new one is complete.
    for (const char* name : c.there) EXPECT_EQ(ReadFile(out + name), "old");
  }
}

TEST(DestinationName, LongNamesAreShortenedToFitTheFileSystem) {
  const std::string u = "\xE6\x98\xA0";  // one three-byte character
  struct Case {
    std::string source;    // file name in the source folder
    bool outputThere;      // the plain name is taken
    std::string expected;  // file name chosen in the output folder
  };
  const std::string x251(251, 'x');
  const std::string x255(255, 'x');
  std::string u84;
  for (int i = 0; i < 84; ++i) u84 += u;  // 252 bytes
  const Case cases[] = {
      {x251 + ".avi", false, x251 + ".mp4"},
      {x251 + ".avi", true, x251.substr(0, 249) + "_1.mp4"},
      {x255, false, x255.substr(0, 251) + ".mp4"},
      // Cut before a whole character, never inside one.
      {u84 + ".avi", true, u84.substr(0, 249) + "_1.mp4"},
  };
  for (const Case& c : cases) {
    std::string sources = MakeTempDir("src");
    std::string out = MakeTempDir("out");
    if (c.outputThere) {
      Worker first;
      WriteFile(first.choose(sources + c.source, out, false), "old");
    }
    Worker worker;
    std::string chosen = worker.choose(sources + c.source, out, false);
    EXPECT_EQ(chosen, out + c.expected) << c.source.size();
    // The name is one the file system takes.
    EXPECT_NO_THROW(WriteFile(chosen, "new")) << chosen;
    EXPECT_EQ(ReadFile(chosen), "new");
  }
}

TEST(DestinationName, OverwriteNeverReplacesAnOutputOfThisRun) {
  std::string out = MakeTempDir("out");
  WriteFile(out + "clip.mp4", "from before");
  // The run's own output: written in a later tick of the file system's
  // clock than the file from before.
  struct stat before {};
  ::stat((out + "clip.mp4").c_str(), &before);
  struct stat ours {};
  for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       std::chrono::steady_clock::now() < deadline;) {
    WriteFile(out + "clip_1.mp4", "ours");
    ::stat((out + "clip_1.mp4").c_str(), &ours);
    if (ours.st_ctim.tv_sec != before.st_ctim.tv_sec || ours.st_ctim.tv_nsec != before.st_ctim.tv_nsec) break;
  }
  const EngineEnv run = StartedWith(out + "clip_1.mp4");
  {
    // A file from before the run may be replaced.
    Worker worker(run);
    EXPECT_EQ(worker.choose("/a/clip.avi", out, true), out + "clip.mp4");
  }
  // With no job holding a name any more, the run's own file still is never
  // chosen for replacing, nor is one that another run wrote since.
  WriteFile(out + "clip.mp4", "another run's");
  Worker other(run);
  EXPECT_EQ(other.choose("/b/clip.avi", out, true), out + "clip_2.mp4");
}

TEST(DestinationName, MissingOutputFolderIsCreatedAndAFolderIsNeverReplaced) {
  std::string out = MakeTempDir("out") + "new/deeper/";
  Worker worker;
  EXPECT_EQ(worker.choose("/v/clip.avi", out, false), out + "clip.mp4");
  EXPECT_TRUE(std::filesystem::is_directory(out));

  std::filesystem::create_directory(out + "clip.mp4");
  EXPECT_EQ(worker.choose("/v/clip.avi", out, true), out + "clip_1.mp4");

  // A folder that cannot be made is said plainly, before any converter runs.
  std::string blocked = WriteFile(MakeTempDir("out") + "file", "not a folder") + "/sub";
  EXPECT_EQ(worker.choose("/v/clip.avi", blocked + "/", false),
            "error: Could not create the folder " + blocked + ": Not a directory");
}

TEST(DestinationName, TheSourceItselfIsNeverChosenHoweverItIsReached) {
  std::string dir = MakeTempDir("same");
  std::string source = WriteFile(dir + "clip.mp4", "source");
  // Output folders that hold the source under the output's name.
  std::string symlinked = MakeTempDir("sym");
  std::filesystem::create_symlink(source, symlinked + "clip.mp4");
  std::string hardLinked = MakeTempDir("hard");
  std::filesystem::create_hard_link(source, hardLinked + "clip.mp4");
  std::string viaLinkedFolder = MakeTempDir("dirlink") + "to-source/";
  std::filesystem::create_directory_symlink(dir, viaLinkedFolder.substr(0, viaLinkedFolder.size() - 1));

  // An MP4 converted into its own folder, the commonest first conversion:
  // the output goes beside it under the next free name.
  for (bool overwrite : {false, true}) {
    for (const std::string& folder : {dir, dir + "./", symlinked, hardLinked, viaLinkedFolder}) {
      Worker worker;
      EXPECT_EQ(worker.choose(source, folder, overwrite), folder + "clip_1.mp4") << folder;
    }
  }
  EXPECT_EQ(ReadFile(source), "source");
}

TEST(DestinationName, ANameIsHeldUntilItsJobEnds) {
  std::string out = MakeTempDir("out");
  Worker first, second;
  EXPECT_EQ(first.choose("/a/clip.avi", out, true), out + "clip.mp4");
  // Nothing is on disk yet, and overwriting is on: still another name.
  EXPECT_EQ(second.choose("/b/clip.avi", out, true), out + "clip_1.mp4");
  EXPECT_TRUE(DestinationReservation::IsReserved(out + "clip.mp4"));
  EXPECT_TRUE(DestinationReservation::IsReserved(out + "clip_1.mp4"));

  // A worker holds one name at a time; choosing again gives up the old one.
  EXPECT_EQ(first.choose("/a/other.avi", out, true), out + "other.mp4");
  EXPECT_FALSE(DestinationReservation::IsReserved(out + "clip.mp4"));
  Worker third;
  EXPECT_EQ(third.choose("/c/clip.avi", out, true), out + "clip.mp4");
}

TEST(OutputFile, TemporaryNameIsHiddenPartialUnpredictableAndKeepsTheExtension) {
  std::string name = TemporaryOutputName("/out/my clip.mp4");
  const std::string prefix = "/out/.my clip.mp4.part-";
  ASSERT_EQ(name.rfind(prefix, 0), 0u) << name;
  EXPECT_EQ(name.size(), prefix.size() + 16 + 4) << name;
  EXPECT_EQ(name.substr(name.size() - 4), ".mp4");
  EXPECT_NE(TemporaryOutputName("/out/my clip.mp4"), name);

  // A final name near the 255-byte limit (80 three-byte characters and more)
  // still gets a temporary name the file system takes, cut between characters.
  std::string longName;
  for (int i = 0; i < 80; ++i) longName += "\xE6\x98\xA0";  // 映
  longName += "-episode.mp4";
  ASSERT_LE(longName.size(), 255u);
  std::string dir = MakeTempDir("long");
  std::string temporary = TemporaryOutputName(dir + longName);
  std::string file = temporary.substr(dir.size());
  EXPECT_LE(file.size(), 255u);
  EXPECT_EQ(file.substr(file.size() - 4), ".mp4");
  EXPECT_EQ((static_cast<unsigned char>(file[file.find(".part-") - 1]) & 0xC0), 0x80u) << "ends on a whole character";
  auto& files = platform::SystemFileSystem();
  EXPECT_EQ(WriteWholeFile(files, temporary, "x", nullptr).message(), "") << temporary;
  EXPECT_EQ(WriteWholeFile(files, dir + longName, "y", nullptr).message(), "");
}

}  // namespace
