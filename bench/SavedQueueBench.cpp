// The saved queue under a drop of 20,000 files that then leave the queue one
// by one at the pace measured with the built program (63 changes in 10 s):
// what reaches the disk in four minutes, the way the window wrote it before
// (the whole list, synced and renamed, after every change) and the way it
// writes it now (at most once a second, the change appended). The file
// system only counts: what is measured is what the saved queue asks of the
// disk, not how fast this machine's disk is.
#include "platform/FileSystem.h"
#include "ui/SavedQueue.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kFiles = 20000;
constexpr double kChangesPerSecond = 6.3;
constexpr int kSeconds = 240;

// Writes go to /dev/null and are counted; nothing is ever read back.
class CountingNullFileSystem : public platform::FileSystem {
 public:
  int createExclusive(const std::string&, unsigned, int* fd) override {
    *fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    return *fd < 0 ? errno : 0;
  }
  int openAppend(const std::string&, unsigned, int*) override { return ENOSYS; }
  int setMode(int, unsigned) override { return 0; }
  int openExisting(const std::string&, int*) override { return ENOENT; }
  int write(int, const char*, size_t n) override {
    bytes += n;
    return 0;
  }
  int sync(int) override {
    ++syncs;
    return 0;
  }
  int syncDirectory(const std::string&) override {
    ++folderSyncs;
    return 0;
  }
  int close(int fd) override { return ::close(fd) == 0 ? 0 : errno; }
  int lock(int, bool) override { return 0; }
  int unlock(int) override { return 0; }
  int openDirectory(const std::string&, int*) override { return ENOSYS; }
  int rename(const std::string&, const std::string&) override {
    ++renames;
    return 0;
  }
  int renameNoReplace(const std::string&, const std::string&) override { return ENOSYS; }
  int link(const std::string&, const std::string&) override { return ENOSYS; }
  int remove(const std::string&) override { return 0; }
  int makeDirectories(const std::string&) override { return 0; }
  int makePrivateDirectory(const std::string&) override { return 0; }
  int removeDirectory(const std::string&) override { return 0; }
  int listDirectory(const std::string&, std::vector<std::string>*) override { return ENOSYS; }
  int stat(const std::string&, bool, platform::FileStat*) override { return ENOENT; }
  int statOpen(int, platform::FileStat*) override { return ENOSYS; }
  int freeBytes(const std::string&, uint64_t*) override { return ENOSYS; }
  int readWhole(const std::string&, std::string*) override { return ENOENT; }

  uint64_t bytes = 0;
  int64_t syncs = 0;
  int64_t folderSyncs = 0;
  int64_t renames = 0;
};

std::vector<std::string> Drop() {
  std::vector<std::string> files;
  for (int i = 0; i < kFiles; ++i) files.push_back("/home/user/Videos/Drop/clip-" + std::to_string(i) + ".mts");
  return files;
}

void Report(benchmark::State& state, const CountingNullFileSystem& fs) {
  state.counters["fsyncs"] = static_cast<double>(fs.syncs + fs.folderSyncs);
  state.counters["fsyncs/s"] = static_cast<double>(fs.syncs + fs.folderSyncs) / kSeconds;
  state.counters["renames"] = static_cast<double>(fs.renames);
  state.counters["MB"] = static_cast<double>(fs.bytes) / 1e6;
}

// Before: every change wrote the whole list anew.
void BM_SavedQueueWholeWritePerChange(benchmark::State& state) {
  for (auto _ : state) {
    CountingNullFileSystem fs;
    std::vector<std::string> queue = Drop();
    (void)SavedQueueFile(std::string("/q"), fs).write(queue);
    const int changes = static_cast<int>(kChangesPerSecond * kSeconds);
    for (int i = 0; i < changes && !queue.empty(); ++i) {
      queue.erase(queue.begin());
      (void)SavedQueueFile(std::string("/q"), fs).write(queue);  // a fresh file each time: a whole write
    }
    Report(state, fs);
  }
}
BENCHMARK(BM_SavedQueueWholeWritePerChange)->Iterations(1)->Unit(benchmark::kMillisecond);

// Now: the window writes at most once a second, and a write appends.
void BM_SavedQueueAppendOnceASecond(benchmark::State& state) {
  for (auto _ : state) {
    CountingNullFileSystem fs;
    std::vector<std::string> queue = Drop();
    SavedQueueFile file(std::string("/q"), fs);
    (void)file.write(queue);
    double due = 0;
    for (int second = 1; second <= kSeconds; ++second) {
      due += kChangesPerSecond;
      for (; due >= 1 && !queue.empty(); due -= 1) queue.erase(queue.begin());
      (void)file.write(queue);
    }
    Report(state, fs);
  }
}
BENCHMARK(BM_SavedQueueAppendOnceASecond)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
