// What survives a failure or a power cut when an output, a command file or
// any other whole file is put in place, and what another user or another run
// can do to a part file.
#include "engine/OutputFile.h"
#include "platform/ErrorText.h"
#include "platform/fakes/FaultFileSystem.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace {

using engine_test::AgedFileSystem;
using platform::FaultFileSystem;
using testing_support::MakeTempDir;
using testing_support::ReadFile;
using testing_support::WriteFile;

platform::FileIdentity IdentityOf(const std::string& path) {
  platform::FileStat st;
  EXPECT_EQ(platform::SystemFileSystem().stat(path, false, &st), 0) << path;
  return st.id;
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

size_t IndexOf(const std::vector<std::string>& log, const std::string& prefix) {
  for (size_t i = 0; i < log.size(); ++i)
    if (log[i].rfind(prefix, 0) == 0) return i;
  return log.size();
}

TEST(Commit, SyncsTheFileBeforeTheRenameAndTheFolderAfter) {
  std::string dir = MakeTempDir("order");
  FaultFileSystem files;
  PartFile part(files);
  ASSERT_TRUE(part.create(dir + "clip.mp4", nullptr));
  ASSERT_EQ(::write(part.fd(), "picture", 7), 7);
  ASSERT_EQ(part.commit(dir + "clip.mp4", nullptr).message(), "");
  ASSERT_EQ(WriteWholeFile(files, dir + "clip.mp4.sh", "ffmpeg\n", nullptr).message(), "");

  std::vector<std::string> log = files.log();
  std::string folder = std::filesystem::path(dir).lexically_normal().parent_path().string();
  for (std::string name : {"clip.mp4", "clip.mp4.sh"}) {
    std::string target = folder + "/" + name;
    size_t rename = log.size();
    for (size_t i = 0; i < log.size(); ++i)
      if (log[i].rfind("rename ", 0) == 0 && log[i].size() > target.size() &&
          log[i].compare(log[i].size() - target.size(), target.size(), target) == 0)
        rename = i;
    ASSERT_LT(rename, log.size()) << name;
    std::string from = log[rename].substr(7, log[rename].size() - 8 - target.size());
    size_t sync = IndexOf(log, "sync " + from);
    EXPECT_LT(sync, rename) << name << ": the data is synced before the name moves";
    size_t folderSync = log.size();
    for (size_t i = rename; i < log.size(); ++i)
      if (log[i] == "syncdir " + folder) folderSync = std::min(folderSync, i);
    EXPECT_LT(folderSync, log.size()) << name << ": the folder is synced after the rename";
  }
  EXPECT_EQ(ReadFile(dir + "clip.mp4"), "picture");
  // Private while unfinished, in place with a new file's usual mode (the
  // tests run with umask 022).
  platform::FileStat st;
  ASSERT_EQ(platform::SystemFileSystem().stat(dir + "clip.mp4", false, &st), 0);
  EXPECT_EQ(st.mode, 0644u);
}

TEST(Commit, APowerCutLeavesTheOldFileOrTheNewOneNeverAnEmptyOne) {
  struct Case {
    const char* name;
    bool cutBeforeTheEnd;  // the power goes while the file is being written
  };
  for (const Case& c : {Case{"after", false}, Case{"during", true}}) {
    std::string dir = MakeTempDir("cut");
    WriteFile(dir + "settings.conf", "old settings");
    FaultFileSystem files;
    if (c.cutBeforeTheEnd) files.failNext(FaultFileSystem::Op::SyncDirectory, EIO);
    (void)WriteWholeFile(files, dir + "settings.conf", "new settings", nullptr);
    platform::FileIdentity old = IdentityOf(dir + "settings.conf");
    (void)WriteWholeFile(files, dir + "settings.conf", "newer settings", &old);
    files.dropUnsyncedData();
    std::string after = ReadFile(dir + "settings.conf");
    EXPECT_TRUE(after == "old settings" || after == "new settings" || after == "newer settings")
        << c.name << ": " << after;
    EXPECT_EQ(Names(dir).size(), 1u) << c.name << ": no temporary file is left";
  }
}

// ... and says which step failed on which file, in the system's words.
TEST(Commit, AFailedWriteKeepsTheOldFileByteForByte) {
  struct Case {
    const char* name;
    FaultFileSystem::Op op;
    int err;
    const char* reason;  // after "<dir>Norvale.conf"
  };
  const Case cases[] = {
      {"disk full mid-write", FaultFileSystem::Op::Write, ENOSPC, "writing %: No space left on device"},
      {"sync fails", FaultFileSystem::Op::Sync, EIO, "syncing %: Input/output error"},
      {"rename fails", FaultFileSystem::Op::Rename, EXDEV, "putting % in place: Invalid cross-device link"},
      {"cannot create", FaultFileSystem::Op::Create, EACCES, "creating a file beside %: Permission denied"},
  };
  for (const Case& c : cases) {
    std::string dir = MakeTempDir("fail");
    const std::string oldText = "# a user's comment\n[Preferences]\nSaveTo=/videos\n";
    WriteFile(dir + "Norvale.conf", oldText);
    platform::FileIdentity old = IdentityOf(dir + "Norvale.conf");
    FaultFileSystem files;
    files.failNext(c.op, c.err);
    platform::Status written = WriteWholeFile(files, dir + "Norvale.conf", std::string(100000, 'x'), &old);
    EXPECT_EQ(ResultOf(written), CommitResult::Failed) << c.name;
    EXPECT_EQ(written.code(), c.err) << c.name;
    std::string reason = c.reason;
    reason.replace(reason.find('%'), 1, dir + "Norvale.conf");
    EXPECT_EQ(written.message(), reason) << c.name;
    EXPECT_EQ(ReadFile(dir + "Norvale.conf"), oldText) << c.name;
    EXPECT_EQ(Names(dir), std::vector<std::string>{"Norvale.conf"}) << c.name;
  }
  // A disk that fills part way through the file.
  std::string dir = MakeTempDir("full");
  WriteFile(dir + "queue", "old");
  FaultFileSystem files;
  files.limitSpace(1000);
  EXPECT_EQ(WriteWholeFile(files, dir + "queue", std::string(5000, 'q'), nullptr).message(),
            "writing " + dir + "queue: No space left on device");
  EXPECT_EQ(ReadFile(dir + "queue"), "old");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"queue"});
}

TEST(Commit, ReplacesOnlyTheFileThatWasThereBefore) {
  std::string dir = MakeTempDir("replace");
  auto& files = platform::SystemFileSystem();
  WriteFile(dir + "clip.mp4", "from before");
  platform::FileIdentity before = IdentityOf(dir + "clip.mp4");

  // Without leave to replace, an existing file stays.
  WriteFile(dir + "a", "ours");
  platform::Status taken = CommitOutput(files, dir + "a", dir + "clip.mp4", nullptr);
  EXPECT_EQ(ResultOf(taken), CommitResult::DestinationExists);
  EXPECT_EQ(taken.message(), "putting " + dir + "clip.mp4 in place: File exists");
  EXPECT_EQ(ReadFile(dir + "clip.mp4"), "from before");

  // Another run replaced the old file meanwhile: its output stays too.
  WriteFile(dir + "theirs", "another run's");
  ASSERT_EQ(files.rename(dir + "theirs", dir + "clip.mp4"), 0);
  taken = CommitOutput(files, dir + "a", dir + "clip.mp4", &before);
  EXPECT_EQ(ResultOf(taken), CommitResult::DestinationExists);
  EXPECT_EQ(taken.message(), "putting " + dir + "clip.mp4 in place: another file has taken the name meanwhile");
  EXPECT_EQ(ReadFile(dir + "clip.mp4"), "another run's");

  // The very file that was there is replaced; a name that went away is
  // simply taken.
  platform::FileIdentity theirs = IdentityOf(dir + "clip.mp4");
  EXPECT_EQ(ResultOf(CommitOutput(files, dir + "a", dir + "clip.mp4", &theirs)), CommitResult::Committed);
  EXPECT_EQ(ReadFile(dir + "clip.mp4"), "ours");
  WriteFile(dir + "b", "second");
  EXPECT_EQ(ResultOf(CommitOutput(files, dir + "b", dir + "gone.mp4", &theirs)), CommitResult::Committed);
  EXPECT_EQ(ReadFile(dir + "gone.mp4"), "second");
}

// Plants a link to a victim's file under every name a part file is about to
// be created with, as another user who can write the folder might.
class PlantingFileSystem : public platform::FileSystemWrapper {
 public:
  PlantingFileSystem(const std::string& victim, int plants)
      : FileSystemWrapper(platform::SystemFileSystem()), victim_(victim), plants_(plants) {}
  int createExclusive(const std::string& path, unsigned mode, int* fd) override {
    if (plants_-- > 0) std::filesystem::create_symlink(victim_, path);
    return target_.createExclusive(path, mode, fd);
  }

 private:
  std::string victim_;
  int plants_;
};

TEST(PartFile, ALinkPlantedUnderItsNameOrASwappedNameNeverReceivesTheOutput) {
  std::string dir = MakeTempDir("trap");
  std::string victim = WriteFile(MakeTempDir("private") + "precious.txt", "precious");
  PlantingFileSystem planting(victim, 2);
  PartFile part(planting);
  ASSERT_TRUE(part.create(dir + "clip.mp4", nullptr));
  platform::FileStat st;
  ASSERT_EQ(platform::SystemFileSystem().stat(part.path(), false, &st), 0);
  EXPECT_TRUE(st.regular) << "a file of its own, not the planted link";
  EXPECT_EQ(st.mode, 0600u);

  // Someone swaps the name while the converter runs: the converter still
  // writes into the file Norvale made, and the swapped-in file is not put
  // in place under the output's name.
  std::string name = part.path();
  ASSERT_EQ(::rename(name.c_str(), (dir + "moved-away").c_str()), 0);
  ASSERT_EQ(::symlink(victim.c_str(), name.c_str()), 0);
  WriteFile(part.converterPath(), "converted picture");
  EXPECT_EQ(ReadFile(dir + "moved-away"), "converted picture");
  platform::Status committed = part.commit(dir + "clip.mp4", nullptr);
  EXPECT_EQ(ResultOf(committed), CommitResult::Failed);
  EXPECT_NE(committed.message().find("replaced"), std::string::npos) << committed.message();
  part.discard();
  EXPECT_EQ(ReadFile(victim), "precious");
  EXPECT_FALSE(std::filesystem::exists(dir + "clip.mp4"));
  EXPECT_TRUE(std::filesystem::is_symlink(name)) << "someone else's entry is not removed";
}

TEST(PartFileSweep, RemovesOnlyUnlockedPartFilesOfThisUser) {
  std::string dir = MakeTempDir("sweep");
  AgedFileSystem aged;
  // A live job's file, in this process or another (PID namespace, machine):
  // its lock is held.
  PartFile live(platform::SystemFileSystem());
  ASSERT_TRUE(live.create(dir + "live.mp4", nullptr));
  // What a killed job left: nobody holds its lock.
  std::string stale = WriteFile(TemporaryOutputName(dir + "stale.mp4"), "half");
  std::string staleCommandFile = WriteFile(TemporaryOutputName(dir + "clip.mp4.sh"), "half");
  // Names of another form, and a folder under a part name.
  WriteFile(dir + "clip.mp4", "a finished output");
  WriteFile(dir + ".clip.mp4.part-notrandom.mp4", "someone's");
  std::filesystem::create_directory(TemporaryOutputName(dir + "folder.mp4"));
  // Earlier versions' names: removed only when their process is gone too.
  std::string earlier = WriteFile(dir + ".old.mp4.part-" + std::to_string(::getpid()) + "-1.mp4", "live");
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  std::string earlierDead = WriteFile(dir + ".old.mp4.part-" + std::to_string(child) + "-2.mp4", "half");

  EXPECT_EQ(SweepStalePartFiles(aged, dir), 3);
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_FALSE(std::filesystem::exists(earlierDead));
  EXPECT_FALSE(std::filesystem::exists(staleCommandFile));
  EXPECT_TRUE(std::filesystem::exists(live.path()));
  EXPECT_TRUE(std::filesystem::exists(earlier));
  EXPECT_EQ(Names(dir).size(), 5u);
  // Once per folder and process.
  WriteFile(TemporaryOutputName(dir + "later.mp4"), "half");
  EXPECT_EQ(SweepStalePartFiles(aged, dir), 0);
}

TEST(PartFileSweep, AYoungFileOrAnotherUsersFileStays) {
  std::string dir = MakeTempDir("young");
  // Just made: its job may not hold the lock yet.
  WriteFile(TemporaryOutputName(dir + "new.mp4"), "half");
  EXPECT_EQ(SweepStalePartFiles(platform::SystemFileSystem(), dir), 0);

  if (::getuid() != 0) GTEST_SKIP() << "changing a file's owner needs root";
  std::string other = MakeTempDir("other");
  std::string theirs = WriteFile(TemporaryOutputName(other + "theirs.mp4"), "half");
  ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
  AgedFileSystem aged;
  EXPECT_EQ(SweepStalePartFiles(aged, other), 0);
  EXPECT_TRUE(std::filesystem::exists(theirs));
}

}  // namespace
