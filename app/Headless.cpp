#include "app/Headless.h"

#include "BuildInfo.h"
#include "app/FileList.h"
#include "app/HeadlessOptions.h"
#include "app/HeadlessView.h"
#include "app/StopSignals.h"
#include "core/Configuration.h"
#include "core/DebugLog.h"
#include "core/Messages.h"
#include "core/SysUtils.h"
#include "engine/JobStatus.h"
#include "engine/MyVideo.h"
#include "platform/QtEventLoop.h"
#include "profiles/TextCompare.h"
#include "ui/TFormMain.h"

#include <QCoreApplication>

#include <cstdio>
#include <filesystem>

namespace {

// Posted after UM_INIT, so the choices and files are applied once the
// profiles are loaded and the queue exists.
constexpr uint32_t kHeadlessStart = WM_USER + 3000;

std::string Offered(const ChoiceList& list) {
  std::string out;
  for (int i = 0; i < list.count(); ++i) out += (i ? ", \"" : "\"") + list.text(i) + "\"";
  return out.empty() ? "nothing" : out;
}

class HeadlessRun {
 public:
  HeadlessRun(HeadlessOptions options, platform::EventLoop& loop, HeadlessView& view, TFormMain& form)
      : o_(std::move(options)), loop_(loop), view_(view), form_(form) {}

  void start();
  void checkFinished();
  void interrupted(int signal);
  int exitCode() const { return exitCode_; }

 private:
  bool applyChoices();
  bool pick(ChoiceList& list, const std::optional<std::string>& value, const char* what);
  // What became of every file, the ones not converted with their reason.
  void printSummary();
  void end(int code) {
    exitCode_ = code;
    finished_ = true;
    loop_.quit();
  }

  HeadlessOptions o_;
  platform::EventLoop& loop_;
  HeadlessView& view_;
  TFormMain& form_;
  bool started_ = false;
  bool finished_ = false;
  int rejected_ = 0;
  int exitCode_ = 1;
  // The signal that interrupted the run; 0 while none has.
  int stopSignal_ = 0;
};

bool HeadlessRun::pick(ChoiceList& list, const std::optional<std::string>& value, const char* what) {
  if (!value) return true;
  int index = list.find(*value);
  if (index < 0) {
    std::fprintf(stderr, "norvale: unknown %s \"%s\"; offered: %s\n", what, value->c_str(), Offered(list).c_str());
    return false;
  }
  list.userSelect(index);
  return true;
}

bool HeadlessRun::applyChoices() {
  ProfileChoices& c = form_.choices;
  std::optional<std::string> manufacturer = o_.manufacturer;
  if (!manufacturer && o_.device) {
    // A device named alone: take the first manufacturer that has it.
    for (const Manufacturer& m : c.manufacturers)
      for (const OutputDevice& d : m.devices)
        if (!manufacturer && SameTextIgnoringCase(d.name, *o_.device)) manufacturer = m.name;
    if (!manufacturer) {
      std::string offered;
      for (const Manufacturer& m : c.manufacturers)
        for (const OutputDevice& d : m.devices) offered += "\n  " + m.name + "|" + d.name;
      std::fprintf(stderr, "norvale: unknown device \"%s\"; offered:%s\n", o_.device->c_str(), offered.c_str());
      return false;
    }
  }
  return pick(c.ComboManufacturer, manufacturer, "manufacturer") && pick(c.ComboDevices, o_.device, "device") &&
         pick(c.ComboFormat, o_.format, "file format") && pick(c.ComboVideoCodec, o_.videoCodec, "video codec") &&
         pick(c.ComboAudioCodec, o_.audioCodec, "audio codec") && pick(c.ComboKbps, o_.kbps, "bit rate") &&
         pick(c.ComboResolution, o_.resolution, "resolution") && pick(c.ComboAspectRatio, o_.aspect, "aspect ratio");
}

void HeadlessRun::start() {
  if (!form_.downloadQueue) return end(1);
  if (!applyChoices()) return end(2);
  if (form_.choices.ComboDevices.itemIndex() < 0) {
    std::fprintf(stderr, "norvale: no device chosen; use --manufacturer and --device (see --list-devices)\n");
    return end(2);
  }
  std::printf("Converting for %s %s into %s\n", form_.choices.ComboManufacturer.currentText().c_str(),
              form_.choices.ComboDevices.currentText().c_str(), Config().prefs.SaveTo.c_str());
  QueueListView& list = view_.queueList();
  for (const std::string& file : o_.files) {
    std::error_code ec;
    std::string path = std::filesystem::absolute(file, ec).string();
    if (ec) path = file;
    int before = list.rowCount();
    form_.AddFileToQueue(path);
    if (list.rowCount() == before) {
      ++rejected_;
      std::fprintf(stderr, "norvale: %s: not queued: no output format of this device matches the chosen options\n",
                   file.c_str());
    }
  }
  started_ = true;
  checkFinished();
}

void HeadlessRun::checkFinished() {
  if (!started_ || finished_) return;
  QueueListView& list = view_.queueList();
  for (int row = 0; row < list.rowCount(); ++row)
    if (!list.rowData(row)->done) return;
  printSummary();
}

void HeadlessRun::printSummary() {
  view_.finish();
  QueueListView& list = view_.queueList();
  int converted = 0;
  int failed = 0;
  int stopped = 0;
  std::string notConverted;
  for (int row = 0; row < list.rowCount(); ++row) {
    std::string status = list.subText(row, 2);
    if (IsDoneStatus(status)) {
      ++converted;
      std::printf("%s -> %s\n", list.caption(row).c_str(), list.rowData(row)->savedAsFilename.c_str());
      continue;
    }
    ++(status == "Stopped" ? stopped : failed);
    const std::string errorPrefix = "Error: ";
    if (status.rfind(errorPrefix, 0) == 0) status.erase(0, errorPrefix.size());
    notConverted += "  " + list.caption(row) + ": " + status + "\n";
  }
  if (!notConverted.empty()) std::printf("Not converted:\n%s", notConverted.c_str());
  std::string stoppedText = stopped > 0 ? ", " + std::to_string(stopped) + " stopped" : std::string();
  std::printf("%d converted, %d failed%s, %d not queued\n", converted, failed, stoppedText.c_str(), rejected_);
  std::fflush(stdout);
  // The shell's convention for a run ended by a signal: 128 + its number.
  if (stopSignal_ != 0)
    end(128 + stopSignal_);
  else
    end(failed == 0 && stopped == 0 && rejected_ == 0 ? 0 : 1);
}

void HeadlessRun::interrupted(int signal) {
  if (finished_) return;
  bool again = stopSignal_ != 0;
  if (!again) stopSignal_ = signal;
  if (again || !started_) {
    // A second signal (or one before the files were queued): the user does
    // not want to wait for the workers' reports, so the converters are
    // ended here and the rows are taken as they stand.
    std::fprintf(stderr, "norvale: stopping now\n");
    form_.FormClose();
    printSummary();
    return;
  }
  std::fprintf(stderr, "norvale: interrupted, stopping the conversions\n");
  // Each worker ends its converter and removes its partial file, then
  // reports; the run ends with the summary once every row has.
  form_.StopAllJobs();
  checkFinished();
}

}  // namespace

int RunHeadless(int argc, char** argv, const std::vector<std::string>& args) {
  std::string error;
  auto options = ParseHeadlessOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "norvale: %s\nTry 'norvale --help'.\n", error.c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(HeadlessUsage(), stdout);
    return 0;
  }
  if (options->version) {
    std::printf("Norvale %s (built %s)\n", NORVALE_VERSION, NORVALE_BUILD_DATE);
    return 0;
  }

  Config();
  DebugLogInit();
  QCoreApplication app(argc, argv);

  if (options->listDevices) {
    Config().LoadFromRegistry();
    ProfileChoices choices;
    choices.LoadProfiles();
    for (const Manufacturer& m : choices.manufacturers)
      for (const OutputDevice& d : m.devices) std::printf("%s|%s\n", m.name.c_str(), d.name.c_str());
    return choices.manufacturers.empty() ? 1 : 0;
  }
  if (options->output && options->output->empty()) {
    std::fprintf(stderr, "norvale: --output needs a folder\nTry 'norvale --help'.\n");
    return 2;
  }
  for (const std::string& list : options->filesFrom) {
    std::string listError;
    auto names = ReadFileList(list, options->nulSeparated, &listError);
    if (!names) {
      std::fprintf(stderr, "norvale: %s\n", listError.c_str());
      return 2;
    }
    options->files.insert(options->files.end(), names->begin(), names->end());
  }
  for (const std::string& file : options->files) {
    if (file.empty()) {
      std::fprintf(stderr, "norvale: an empty file name was given\nTry 'norvale --help'.\n");
      return 2;
    }
  }
  if (options->files.empty()) {
    std::fprintf(stderr, "norvale: no files to convert\nTry 'norvale --help'.\n");
    return 2;
  }
  // A shard left with no file is no error: the other runs of the batch have them.
  if (options->shard) {
    size_t all = options->files.size();
    options->files = TakeShard(options->files, *options->shard);
    std::printf("Shard %d/%d: %zu of %zu files\n", options->shard->index, options->shard->count,
                options->files.size(), all);
  }

  platform::QtEventLoop loop;
  HeadlessView view(stdout);
  TFormMain::Options formOptions;
  formOptions.savePreferences = false;
  TFormMain form(loop, view, formOptions);

  // This run's own settings; they are never saved.
  Preferences& p = Config().prefs;
  if (options->output) {
    std::error_code ec;
    std::string folder = std::filesystem::absolute(*options->output, ec).string();
    AddTrailingBackslash(folder);
    p.SaveTo = folder;
  }
  if (options->jobs) p.MaxThreads = *options->jobs;
  if (options->overwrite) p.OverwriteOutputFile = *options->overwrite;

  HeadlessRun run(*options, loop, view, form);
  loop.setReceiver([&](platform::Message& m) {
    if (m.msg == kHeadlessStart)
      run.start();
    else
      form.Dispatch(m);
  });
  form.afterMessage = [&] { run.checkFinished(); };
  loop.post(kHeadlessStart, 0, 0);

  StopSignals stopSignals([&](int signal) { run.interrupted(signal); });

  app.exec();
  return run.exitCode();
}
