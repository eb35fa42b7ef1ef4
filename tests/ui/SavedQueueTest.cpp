// The saved queue's file: a log that a change of a few rows appends to, read
// back exactly after a crash at any point, one per window.
#include "platform/DurableFile.h"
#include "platform/fakes/FaultFileSystem.h"
#include "tests/support/TestSupport.h"
#include "ui/SavedQueue.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using State = SavedQueueContents::State;
using Files = std::vector<std::string>;

// Counts what reaches the disk: bytes written, syncs and renames.
class CountingFileSystem : public platform::FileSystemWrapper {
 public:
  explicit CountingFileSystem(platform::FileSystem& target) : FileSystemWrapper(target) {}
  int write(int fd, const char* d, size_t n) override {
    bytes += n;
    return target_.write(fd, d, n);
  }
  int sync(int fd) override {
    ++syncs;
    return target_.sync(fd);
  }
  int rename(const std::string& a, const std::string& b) override {
    ++renames;
    return target_.rename(a, b);
  }
  uint64_t bytes = 0;
  int syncs = 0;
  int renames = 0;
};

std::string Path() { return testing_support::MakeTempDir("queue") + "state/queue"; }

// The first write is whole (synced, renamed, the folder synced); then a few
// rows changed, whatever the change, are a few records appended and one sync
// in place.
TEST(SavedQueueLog, AChangeOfAFewRowsIsAnAppend) {
  std::string path = Path();
  platform::FaultFileSystem faults;
  CountingFileSystem files(faults);
  SavedQueueFile queue(path, files);
  ASSERT_EQ(queue.write({"/a.avi", "/b.avi", "/c.avi"}).message(), "");
  std::vector<std::string> log = faults.log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].rfind("sync ", 0), 0u);
  EXPECT_EQ(log[1], "rename " + log[0].substr(5) + " " + path);
  EXPECT_EQ(log[2], "syncdir " + platform::FolderOfPath(path));

  const Files steps[] = {
      {"/b.avi", "/c.avi", "/d.avi"},            // one done, one added
      {"/b.avi", "/c.avi", "/d.avi", "/b.avi"},  // the same file again, at the end
      {"/c.avi", "/d.avi", "/b.avi"},            // the first copy done
      {"/d.avi", "/c.avi", "/b.avi"},            // a new order
      {"/d.avi", "/c.avi", "/b.avi", "/e.avi"},
  };
  for (const Files& step : steps) {
    SCOPED_TRACE(testing::PrintToString(step));
    int syncs = files.syncs;
    ASSERT_EQ(queue.write(step).message(), "");
    EXPECT_EQ(files.syncs, syncs + 1);
    EXPECT_EQ(files.renames, 1);
    EXPECT_EQ(ReadSavedQueue(path).files, step);
  }
}

// A power cut after any write leaves what that write made the file hold; an
// append cut short by a full disk leaves the list before it, and the next
// write starts afresh.
TEST(SavedQueueLog, APowerCutLeavesTheLastListWritten) {
  std::string path = Path();
  platform::FaultFileSystem faults;
  const Files lists[] = {{"/a.avi"}, {"/a.avi", "/b\nnewline.avi"}, {"/b\nnewline.avi"}, {"/c.avi"}};
  for (size_t cut = 0; cut < std::size(lists); ++cut) {
    SCOPED_TRACE(cut);
    {
      SavedQueueFile queue(path, faults);  // a start: the first write is whole
      for (size_t i = 0; i <= cut; ++i) ASSERT_EQ(queue.write(lists[i]).message(), "");
    }
    faults.dropUnsyncedData();
    EXPECT_EQ(ReadSavedQueue(path).files, lists[cut]);
  }

  SavedQueueFile queue(path, faults);
  ASSERT_EQ(queue.write({"/a.avi"}).message(), "");
  faults.limitSpace(5);
  platform::Status full = queue.write({"/a.avi", "/a-rather-long-name.avi"});
  EXPECT_EQ(full.code(), ENOSPC);
  EXPECT_EQ(full.message(), "appending to " + path + ": No space left on device");
  SavedQueueContents read = ReadSavedQueue(path);
  EXPECT_EQ(read.state, State::Read);
  EXPECT_EQ(read.files, Files{"/a.avi"});
  faults.limitSpace(1 << 20);
  ASSERT_EQ(queue.write({"/a.avi", "/b.avi"}).message(), "");
  EXPECT_EQ(ReadSavedQueue(path).files, (Files{"/a.avi", "/b.avi"}));
  faults.dropUnsyncedData();
  EXPECT_EQ(ReadSavedQueue(path).files, (Files{"/a.avi", "/b.avi"}));
}

// Only a last record that runs past the end is an interrupted append; any
// other damage refuses the file whole.
TEST(SavedQueueLog, OnlyACutLastRecordIsForgiven) {
  std::string dir = testing_support::MakeTempDir("queue");
  struct Case {
    std::string text;
    State state;
    Files files;
  } cases[] = {
      {"Norvale queue 2\n+6 /a.avi\n+6 /b.a", State::Read, {"/a.avi"}},
      {"Norvale queue 2\n+6 /a.avi\n+1", State::Read, {"/a.avi"}},
      {"Norvale queue 2\n+6 /a.avi\n-0", State::Read, {"/a.avi"}},
      {"Norvale queue 2\n+6 /a.avi\n" + std::string(9, '\0'), State::Read, {"/a.avi"}},
      {"Norvale queue 2\n+6 /a.avi\n+6 /b.avi\n-0\n", State::Read, {"/b.avi"}},
      {"Norvale queue 2\n+6 /a.avi\n-1\n", State::Corrupt, {}},             // no such file
      {"Norvale queue 2\n+6 /a.avi\n-0\n-0\n", State::Corrupt, {}},         // removed twice
      {"Norvale queue 2\n+6 /a.avi\n*6 /b.avi\n", State::Corrupt, {}},      // unknown record
      {"Norvale queue 2\n+5 /a.avi\n+6 /b.avi\n", State::Corrupt, {}},      // a length that lies
      {"Norvale queue 2\n+6 /a.avi\n-x\n+6 /b.avi\n", State::Corrupt, {}},  // no number
      {"Norvale queue 2\n+6 /a.avi\n" + std::string(3, '\0') + "+6 /b.avi\n", State::Corrupt, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::PrintToString(k.text));
    SavedQueueContents read = ReadSavedQueue(testing_support::WriteFile(dir + "queue", k.text));
    EXPECT_EQ(read.state, k.state);
    EXPECT_EQ(read.files, k.files);
  }
}

// Two windows never share a file; a slot a window let go (or lost with a
// crash, which lets its lock go) is the next window's.
TEST(SavedQueueLog, EachWindowClaimsAFileOfItsOwn) {
  std::string error;
  auto first = SavedQueueFile::Claim("scope-test", &error);
  ASSERT_TRUE(first) << error;
  auto second = SavedQueueFile::Claim("scope-test", &error);
  ASSERT_TRUE(second) << error;
  EXPECT_EQ(first->path(), SavedQueuePath("scope-test", 1));
  EXPECT_EQ(second->path(), SavedQueuePath("scope-test", 2));
  auto elsewhere = SavedQueueFile::Claim("other-scope", &error);
  ASSERT_TRUE(elsewhere) << error;
  EXPECT_EQ(elsewhere->path(), SavedQueuePath("other-scope", 1));
  first.reset();
  auto third = SavedQueueFile::Claim("scope-test", &error);
  ASSERT_TRUE(third) << error;
  EXPECT_EQ(third->path(), SavedQueuePath("scope-test", 1));
}

// A drop of many files that then leave one by one (a write a second, as the
// window paces it): the bytes written stay a small multiple of the list's
// size, where a whole write per change grows with its square.
TEST(SavedQueueLog, ADrainingQueueCostsBytesInProportionToItsSize) {
  std::string path = Path();
  CountingFileSystem files(platform::SystemFileSystem());
  SavedQueueFile queue(path, files);
  Files list;
  for (int i = 0; i < 5000; ++i) list.push_back("/home/user/Videos/holiday/clip-" + std::to_string(i) + ".mts");
  ASSERT_EQ(queue.write(list).message(), "");
  const uint64_t whole = files.bytes;
  int writes = 1;
  while (!list.empty()) {
    list.erase(list.begin(), list.begin() + std::min<size_t>(7, list.size()));
    ASSERT_EQ(queue.write(list).message(), "");
    ++writes;
  }
  std::printf("[ measured ] %d writes: %d syncs, %d renames, %llu bytes (the list: %llu bytes)\n", writes, files.syncs,
              files.renames, static_cast<unsigned long long>(files.bytes), static_cast<unsigned long long>(whole));
  EXPECT_LE(files.bytes, 4 * whole);
  EXPECT_LE(files.syncs, writes);
  EXPECT_LE(files.renames, 16);
}

}  // namespace
