// The main window with a long queue: ten thousand files queued, ten workers
// reporting progress from a stand-in converter. Prints what one progress
// report costs the window (apart from painting), the longest time the event
// loop was kept from a 10 ms timer, the memory each queued row takes and the
// time to queue the files. Run by bench/window.sh; see docs/benchmarks.md.
//
//   bench_window [ROWS] [SECONDS]     (10000 rows, 15 s of converting)
#include "core/Configuration.h"
#include "core/Messages.h"
#include "engine/DownloadQueue.h"
#include "platform/QtEventLoop.h"
#include "platform/fakes/TemporaryHome.h"
#include "ui/TFormMain.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/QueueListWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <malloc.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Resident memory from /proc, and the heap in use from malloc's own count.
long VmRssKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}
size_t HeapInUse() { return mallinfo2().uordblks; }

// The window thread's own CPU time: on a busy machine the wall time of a
// handler also holds the times it was preempted.
double ThreadCpuMicros() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// Wall and CPU microseconds of each handled message.
struct Samples {
  std::vector<double> wall, cpu;
  template <typename F>
  void time(F&& run) {
    double cpuStart = ThreadCpuMicros();
    auto start = Clock::now();
    run();
    wall.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    cpu.push_back(ThreadCpuMicros() - cpuStart);
  }
};

struct Summary {
  size_t count = 0;
  double mean = 0, p50 = 0, p99 = 0, max = 0;
};
Summary Summarise(std::vector<double> us) {
  Summary s;
  if (us.empty()) return s;
  std::sort(us.begin(), us.end());
  s.count = us.size();
  s.mean = std::accumulate(us.begin(), us.end(), 0.0) / static_cast<double>(us.size());
  s.p50 = us[us.size() / 2];
  s.p99 = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  s.max = us.back();
  return s;
}
void Print(const std::string& what, const Summary& s) {
  std::printf("%-44s n=%-6zu mean %7.1f us  p50 %7.1f us  p99 %7.1f us  max %8.1f us\n", what.c_str(), s.count, s.mean,
              s.p50, s.p99, s.max);
}
void Print(const std::string& what, const Samples& samples) {
  Print(what + ", wall", Summarise(samples.wall));
  Print(what + ", CPU", Summarise(samples.cpu));
}

// A converter run of about `seconds`: ffmpeg's header, then a progress line
// every 20 ms, then an output file.
std::string WriteConverterScript(const std::string& folder, int seconds) {
  std::string path = folder + "/converter.script";
  std::ofstream script(path);
  script << "out   Duration: 00:10:00.00, start: 0.000000, bitrate: 1000 kb/s\\n\n";
  for (int tick = 0; tick < seconds * 50; ++tick) {
    int media = tick * 600 / (seconds * 50);
    char line[96];
    std::snprintf(line, sizeof line, "out frame=%d fps=50 time=00:%02d:%02d.00 bitrate=1000kbits/s speed=1x\\r\n", tick,
                  media / 60, media % 60);
    script << line << "sleep 20\n";
  }
  script << "write-output converted\n";
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
  int seconds = argc > 2 ? std::atoi(argv[2]) : 15;
  std::string home = platform::UseTemporaryHome("norvale-bench-window");
  if (home.empty()) return 3;
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The stand-in converter is found on the PATH, as ffmpeg would be.
  std::string stubFolder = fs::path(NORVALE_STUB_CONVERTER).parent_path().string();
  setenv("PATH", (stubFolder + ":" + std::getenv("PATH")).c_str(), 1);

  // The work folder's profiles.txt is read only when nobody else may write
  // it or the folder, whatever the umask of the shell.
  ::umask(022);
  std::string work = home + "/work";
  fs::create_directories(work + "/sources");
  std::string script = WriteConverterScript(work, seconds + 5);
  {
    std::ofstream profiles(work + "/profiles.txt");
    profiles << "Bench|Stub|mp4|V|A|1|*1x1|16:9|stub_converter|" << script << " -i @INPUT@ @OUTPUT@|\n";
  }
  fs::current_path(work);
  std::vector<std::string> files;
  for (int i = 0; i < rows; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "/sources/holiday-clip-%05d.avi", i);
    files.push_back(work + name);
    std::ofstream(files.back()) << "video";
  }

  QApplication app(argc, argv);
  platform::QtEventLoop loop;
  std::optional<TFormMain> form;
  MainWindow window;
  TFormMain::Options options;
  options.probe = std::shared_ptr<platform::MediaProbe>();  // the stand-in writes no media
  options.savePreferences = false;
  form.emplace(loop, window, options);
  window.attach(*form);
  Preferences& prefs = Config().prefs;
  prefs.SaveTo = work + "/out/";
  prefs.MaxThreads = 10;
  prefs.OverwriteOutputFile = false;

  Samples posted;  // reports as the workers post them
  bool timing = false;
  loop.setReceiver([&](platform::Message& m) {
    if (!timing || m.msg != UM_UPDATE_PROGRESS) {
      form->Dispatch(m);
      return;
    }
    posted.time([&] { form->Dispatch(m); });
  });
  window.show();
  while (!form->downloadQueue) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  for (int i = 0; i < 20; ++i) QApplication::processEvents();

  // Memory per row and the time to add: queue the files as a drop does, then let the window lay
  // out and paint the list once.
  long rssBefore = VmRssKiB();
  size_t heapBefore = HeapInUse();
  auto addStart = Clock::now();
  form->FilesDropped(files);
  double addSeconds = std::chrono::duration<double>(Clock::now() - addStart).count();
  window.listviewQueue()->repaint();
  double paintedSeconds = std::chrono::duration<double>(Clock::now() - addStart).count();
  long rssAfter = VmRssKiB();
  size_t heapAfter = HeapInUse();
  std::printf("rows queued                                  %d (list shows %d)\n", rows,
              window.listviewQueue()->rowCount());
  std::printf("adding the files (FilesDropped)              %.3f s; with the first paint of the list %.3f s\n",
              addSeconds, paintedSeconds);
  std::printf("memory per queued row                        heap %.0f B, RSS %.0f B (RSS %ld -> %ld KiB)\n",
              static_cast<double>(heapAfter - heapBefore) / rows, (rssAfter - rssBefore) * 1024.0 / rows, rssBefore,
              rssAfter);

  // The loop's longest gap and the cost of a report: the loop runs with ten converters reporting; a 10 ms timer
  // notes the longest wait between its ticks.
  QElapsedTimer sinceTick;
  qint64 longestGapMs = 0;
  int ticks = 0;
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  probe.setInterval(10);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (ticks++ > 0) longestGapMs = std::max(longestGapMs, sinceTick.elapsed());
    sinceTick.restart();
  });
  timing = true;
  probe.start();
  sinceTick.start();
  auto runUntil = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < runUntil) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  probe.stop();
  timing = false;
  int converting = 0;
  for (int row = 0; row < window.listviewQueue()->rowCount(); ++row)
    if (window.listviewQueue()->subText(row, 2) == "Converting") ++converting;
  std::printf("converting while measured                    %d rows\n", converting);
  std::printf("event loop, longest gap of a 10 ms timer     %lld ms over %d ticks in %d s\n",
              static_cast<long long>(longestGapMs), ticks, seconds);
  Print("progress report, posted by the workers", posted);

  // The same handler driven directly, many times, with the workers' jobs
  // still running: reports in batches of 100 (or one), the window painting
  // between batches (painting is not counted).
  auto drive = [&](uint32_t msg, int count, int paintEvery) {
    Samples us;
    std::vector<int> workers;
    for (int slot = 0; slot < DownloadQueue::kMaxWorkers; ++slot)
      if (form->downloadQueue->threadInfoAt(slot) && form->downloadQueue->threadInfoAt(slot)->locked_getSiteID() != 0)
        workers.push_back(slot);
    if (workers.empty()) return us;
    for (int i = 0; i < count; ++i) {
      platform::Message m{msg, workers[static_cast<size_t>(i) % workers.size()], i % 100, 0};
      us.time([&] { form->Dispatch(m); });
      if (i % paintEvery == paintEvery - 1) QApplication::processEvents();
    }
    return us;
  };
  Print("progress report, driven directly", drive(UM_UPDATE_PROGRESS, 20000, 100));
  // After a paint the first change of a cell also asks Qt for the next
  // paint (an update request and its timer): what every real report pays.
  Print("progress report, driven, painted after each", drive(UM_UPDATE_PROGRESS, 5000, 1));
  Print("status report (counts every row)", drive(UM_UPDATE_STATUS, 500, 100));

  // Clearing the list: the waiting rows, then the finished ones.
  auto clearStart = Clock::now();
  int before = window.listviewQueue()->rowCount();
  form->Clearqueued1Click();
  std::printf("clearing the waiting rows (Clear queued)     %d rows in %.3f s\n",
              before - window.listviewQueue()->rowCount(),
              std::chrono::duration<double>(Clock::now() - clearStart).count());
  form->FormClose();
  std::error_code ec;
  fs::remove_all(home, ec);
  return 0;
}
