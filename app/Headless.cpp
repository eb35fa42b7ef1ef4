#include "app/Headless.h"

#include "BuildInfo.h"
#include "app/FileList.h"
#include "app/HeadlessOptions.h"
#include "app/HeadlessReport.h"
#include "app/HeadlessView.h"
#include "app/StopSignals.h"
#include "core/Configuration.h"
#include "core/DebugLog.h"
#include "core/Messages.h"
#include "core/SysUtils.h"
#include "core/Translate.h"
#include "engine/JobStatus.h"
#include "engine/MyVideo.h"
#include "engine/SizeLimit.h"
#include "platform/MessageBoxes.h"
#include "platform/QtEventLoop.h"
#include "platform/QtTranslations.h"
#include "profiles/TextCompare.h"
#include "ui/StatusText.h"
#include "ui/TFormMain.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace {

// Posted after UM_INIT, so the choices and files are applied once the
// profiles are loaded and the queue exists.
constexpr uint32_t kHeadlessStart = WM_USER + 3000;

std::string Offered(const ChoiceList& list) {
  std::string out;
  for (int i = 0; i < list.count(); ++i) out += (i ? ", \"" : "\"") + list.text(i) + "\"";
  return out.empty() ? Tr("Headless", "nothing") : out;
}

class HeadlessRun {
 public:
  HeadlessRun(HeadlessOptions options, platform::EventLoop& loop, HeadlessView& view, TFormMain& form,
              HeadlessReport* report)
      : o_(std::move(options)), loop_(loop), view_(view), form_(form), report_(report) {}

  void start();
  void checkFinished();
  void interrupted(int signal);
  int exitCode() const { return exitCode_; }

 private:
  bool applyChoices();
  bool pick(ChoiceList& list, const std::optional<std::string>& value, const char* what);
  // --max-size, or the limit last chosen in the window; false when it
  // cannot apply to the chosen format.
  bool pickSizeLimit();
  // What became of every file, the ones not converted with their reason.
  void printSummary();
  // Adds the files that ended since the last call to the report, and notes
  // when the ones now running started; all: every file not reported yet,
  // ended or not (the run ends).
  void reportRows(bool all);
  void end(int code) {
    exitCode_ = code;
    finished_ = true;
    loop_.quit();
  }

  HeadlessOptions o_;
  platform::EventLoop& loop_;
  HeadlessView& view_;
  TFormMain& form_;
  HeadlessReport* report_;  // null without --report
  std::vector<std::optional<std::chrono::steady_clock::time_point>> rowStarted_;
  std::vector<bool> rowReported_;
  size_t firstUnreported_ = 0;  // every row before it is reported
  bool started_ = false;
  bool finished_ = false;
  int firstUndone_ = 0;
  int rejected_ = 0;
  int exitCode_ = 1;
  // The signal that interrupted the run; 0 while none has.
  int stopSignal_ = 0;
};

bool HeadlessRun::pick(ChoiceList& list, const std::optional<std::string>& value, const char* what) {
  if (!value) return true;
  int index = list.find(*value);
  if (index < 0) {
    std::string text =
        Arg(Tr("Headless", "unknown %1 \"%2\"; offered: %3"), {TrText("Headless", what), *value, Offered(list)});
    std::fprintf(stderr, "norvale: %s\n", text.c_str());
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
      std::string text = Arg(Tr("Headless", "unknown device \"%1\"; offered:%2"), {*o_.device, offered});
      std::fprintf(stderr, "norvale: %s\n", text.c_str());
      return false;
    }
  }
  return pick(c.ComboManufacturer, manufacturer, NORVALE_TR_NOOP("Headless", "manufacturer")) &&
         pick(c.ComboDevices, o_.device, NORVALE_TR_NOOP("Headless", "device")) &&
         pick(c.ComboFormat, o_.format, NORVALE_TR_NOOP("Headless", "file format")) &&
         pick(c.ComboVideoCodec, o_.videoCodec, NORVALE_TR_NOOP("Headless", "video codec")) &&
         pick(c.ComboAudioCodec, o_.audioCodec, NORVALE_TR_NOOP("Headless", "audio codec")) &&
         pick(c.ComboKbps, o_.kbps, NORVALE_TR_NOOP("Headless", "bit rate")) &&
         pick(c.ComboResolution, o_.resolution, NORVALE_TR_NOOP("Headless", "resolution")) &&
         pick(c.ComboAspectRatio, o_.aspect, NORVALE_TR_NOOP("Headless", "aspect ratio")) && pickSizeLimit();
}

bool HeadlessRun::pickSizeLimit() {
  SizeLimitChoice& limit = form_.sizeLimit;
  // Whether it applies was settled by the option cascade the picks ran.
  if (o_.maxSize) limit.choose(*o_.maxSize == "none" ? std::string() : *o_.maxSize);
  if (!o_.maxSize || *o_.maxSize == "none" || limit.bytes() > 0) return true;
  std::string why = limit.list.whyDisabled().empty() ? "no output format of this device matches the chosen options"
                                                     : limit.list.whyDisabled();
  std::fprintf(
      stderr, "norvale: %s\n",
      Arg(Tr("Headless", "--max-size cannot apply to this format: %1"), {TrText("Status", why.c_str())}).c_str());
  return false;
}

void HeadlessRun::start() {
  if (!form_.downloadQueue) return end(1);
  if (!applyChoices()) return end(2);
  if (form_.choices.ComboDevices.itemIndex() < 0) {
    std::fprintf(stderr, "norvale: %s\n",
                 Tr("Headless", "no device chosen; use --manufacturer and --device (see --list-devices)").c_str());
    return end(2);
  }
  std::printf("%s\n", Arg(Tr("Headless", "Converting for %1 %2 into %3"),
                          {form_.choices.ComboManufacturer.currentText(), form_.choices.ComboDevices.currentText(),
                           Config().prefs.SaveTo})
                          .c_str());
  if (o_.preview) form_.previewEveryFile = *o_.preview;
  if (const int64_t limit = form_.sizeLimit.bytes(); limit > 0)
    std::printf("%s\n", Arg(Tr("Headless", "Each file at most %1"), {ByteSizeText(limit)}).c_str());
  {
    TFormMain::OverviewBatch batch(form_);  // a list of thousands is not recounted per file
    for (const std::string& file : o_.files) {
      std::error_code ec;
      std::string path = std::filesystem::absolute(file, ec).string();
      if (ec) path = file;
      const TFormMain::Added added = form_.AddFileToQueue(path);
      if (added == TFormMain::Added::Row) continue;
      // Not converted in this run: a file given twice is named by the
      // batch's warning, the other kind here.
      ++rejected_;
      if (added == TFormMain::Added::NoFormat) {
        std::string text =
            Arg(Tr("Headless", "%1: not queued: no output format of this device matches the chosen options"), {file});
        std::fprintf(stderr, "norvale: %s\n", text.c_str());
        if (report_) {
          HeadlessReport::Entry entry;
          entry.source = path;
          entry.status = "failed";
          entry.reason = "no output format of this device matches the chosen options";
          int64_t bytes = FileSizeOf(path);
          if (bytes >= 0) entry.bytesIn = bytes;
          report_->add(entry);
        }
      }
    }
  }
  started_ = true;
  checkFinished();
}

void HeadlessRun::checkFinished() {
  if (!started_ || finished_) return;
  if (report_) reportRows(false);
  // Called after every message: rows before firstUndone_ are known to be
  // done (a headless row never starts again), so a long batch is not
  // scanned whole each time.
  QueueListView& list = view_.queueList();
  for (; firstUndone_ < list.rowCount(); ++firstUndone_)
    if (!form_.rowData(firstUndone_)->done) return;
  printSummary();
}

void HeadlessRun::reportRows(bool all) {
  QueueListView& list = view_.queueList();
  const auto now = std::chrono::steady_clock::now();
  const size_t rows = static_cast<size_t>(list.rowCount());
  if (rowStarted_.size() < rows) {
    rowStarted_.resize(rows);
    rowReported_.resize(rows, false);
  }
  for (size_t row = firstUnreported_; row < rows; ++row) {
    if (rowReported_[row]) continue;
    const int r = static_cast<int>(row);
    const MyVideo* job = form_.rowData(r);
    const std::string status = list.subText(r, 2);
    if (!all && (!job || !job->done)) {
      // The workers take the rows in order: the ones after a waiting row
      // wait too.
      if (status == "Queued") break;
      if (!rowStarted_[row]) rowStarted_[row] = now;
      continue;
    }
    HeadlessReport::Entry entry;
    entry.source = job ? job->url : list.caption(r);
    entry.status = ReportStatus(status, &entry.reason);
    if (rowStarted_[row]) entry.seconds = std::chrono::duration<double>(now - *rowStarted_[row]).count();
    int64_t bytes = FileSizeOf(entry.source);
    if (bytes >= 0) entry.bytesIn = bytes;
    if (job && IsDoneStatus(status) && !job->savedAsFilename.empty()) {
      entry.output = job->savedAsFilename;
      bytes = FileSizeOf(job->savedAsFilename);
      if (bytes >= 0) entry.bytesOut = bytes;
    }
    report_->add(entry);
    rowReported_[row] = true;
  }
  while (firstUnreported_ < rows && rowReported_[firstUnreported_]) ++firstUnreported_;
}

void HeadlessRun::printSummary() {
  view_.finish();
  if (report_) reportRows(true);
  QueueListView& list = view_.queueList();
  int converted = 0;
  int skipped = 0;
  int failed = 0;
  int stopped = 0;
  std::string notConverted;
  for (int row = 0; row < list.rowCount(); ++row) {
    std::string status = list.subText(row, 2);
    if (status == kAlreadyConvertedStatus) {
      ++skipped;
      std::printf("%s -> %s (%s)\n", list.caption(row).c_str(), form_.rowData(row)->savedAsFilename.c_str(),
                  Tr("Headless", "already converted").c_str());
      continue;
    }
    if (IsDoneStatus(status)) {
      ++converted;
      std::printf("%s -> %s\n", list.caption(row).c_str(), form_.rowData(row)->savedAsFilename.c_str());
      continue;
    }
    ++(status == "Stopped" ? stopped : failed);
    const std::string errorPrefix = "Error: ";
    if (status.rfind(errorPrefix, 0) == 0)
      status = ShownReason(status.substr(errorPrefix.size()));
    else
      status = ShownStatus(status);
    notConverted += "  " + list.caption(row) + ": " + status + "\n";
  }
  if (!notConverted.empty()) std::printf("%s\n%s", Tr("Headless", "Not converted:").c_str(), notConverted.c_str());
  std::string summary =
      stopped > 0
          ? Arg(Tr("Headless", "%1 converted, %2 failed, %3 stopped, %4 not queued"),
                {std::to_string(converted), std::to_string(failed), std::to_string(stopped), std::to_string(rejected_)})
          : Arg(Tr("Headless", "%1 converted, %2 failed, %3 not queued"),
                {std::to_string(converted), std::to_string(failed), std::to_string(rejected_)});
  if (skipped > 0) {
    // Counted apart: nothing was done to them in this run.
    summary = stopped > 0
                  ? Arg(Tr("Headless", "%1 converted, %2 already converted, %3 failed, %4 stopped, %5 not queued"),
                        {std::to_string(converted), std::to_string(skipped), std::to_string(failed),
                         std::to_string(stopped), std::to_string(rejected_)})
                  : Arg(Tr("Headless", "%1 converted, %2 already converted, %3 failed, %4 not queued"),
                        {std::to_string(converted), std::to_string(skipped), std::to_string(failed),
                         std::to_string(rejected_)});
  }
  std::printf("%s\n", summary.c_str());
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
    std::fprintf(stderr, "norvale: %s\n", Tr("Headless", "stopping now").c_str());
    form_.FormClose();
    printSummary();
    return;
  }
  std::fprintf(stderr, "norvale: %s\n", Tr("Headless", "interrupted, stopping the conversions").c_str());
  // Each worker ends its converter and removes its partial file, then
  // reports; the run ends with the summary once every row has.
  form_.StopAllJobs();
  checkFinished();
}

int UsageError(const std::string& text) {
  std::fprintf(stderr, "norvale: %s\n%s\n", text.c_str(), Tr("Headless", "Try 'norvale --help'.").c_str());
  return 2;
}

}  // namespace

int RunHeadless(int argc, char** argv, const std::vector<std::string>& args) {
  // Before the options are read: their errors and the help are translated.
  platform::QtTranslations translations;
  TranslatorScope translator(translations.translator());
  std::string error;
  auto options = ParseHeadlessOptions(args, error);
  if (!options) return UsageError(error);
  if (options->help) {
    std::fputs(HeadlessUsage().c_str(), stdout);
    return 0;
  }
  if (options->version) {
    std::printf("%s\n", Arg(Tr("Headless", "Norvale %1 (built %2)"), {NORVALE_VERSION, NORVALE_BUILD_DATE}).c_str());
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
    return UsageError(Tr("Headless", "--output needs a folder"));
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
      return UsageError(Tr("Headless", "an empty file name was given"));
    }
  }
  if (options->files.empty()) {
    return UsageError(Tr("Headless", "no files to convert"));
  }
  // A shard left with no file is no error: the other runs of the batch have them.
  if (options->shard) {
    size_t all = options->files.size();
    options->files = TakeShard(options->files, *options->shard);
    std::printf("%s\n", Arg(Tr("Headless", "Shard %1/%2: %3 of %4 files"),
                            {std::to_string(options->shard->index), std::to_string(options->shard->count),
                             std::to_string(options->files.size()), std::to_string(all)})
                            .c_str());
  }

  platform::QtEventLoop loop;
  HeadlessView view(stdout);
  // Until the run ends: the boxes come back to plain standard error.
  struct BoxesScope {
    explicit BoxesScope(platform::MessageBoxes* boxes) { platform::SetMessageBoxes(boxes); }
    ~BoxesScope() { platform::SetMessageBoxes(nullptr); }
  } boxes(&view);
  TFormMain::Options formOptions;
  formOptions.savePreferences = false;
  TFormMain form(loop, view, formOptions);
  view.rowEnded = [&form](int row) {
    const MyVideo* job = form.rowData(row);
    return job && job->done;
  };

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
  p.ResumeFinished = options->resume;

  std::optional<HeadlessReport> report;
  if (options->report) {
    std::string reportError;
    report.emplace(platform::SystemFileSystem());
    if (!report->open(*options->report, &reportError)) {
      std::fprintf(stderr, "norvale: %s\n", reportError.c_str());
      return 2;
    }
  }

  HeadlessRun run(*options, loop, view, form, report ? &*report : nullptr);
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
