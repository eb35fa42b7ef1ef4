/*
 * Turns the headless run's arguments into a HeadlessOptions and builds its translated help.
 * ParseHeadlessOptions walks the arguments once. Plain arguments go to files in order, and options
 * are matched by name. Options that need a value take it from "=value" or from the next argument.
 * The first error writes the message into error and returns nullopt. TextOptions lets the
 * free-text choice options share one branch through member pointers. HeadlessUsage joins
 * kUsageLines, translating each entry on its own.
 */
#include "app/HeadlessOptions.h"

#include "core/Translate.h"
#include "engine/SizeLimit.h"

#include <charconv>
#include <map>

namespace {

using Field = std::optional<std::string> HeadlessOptions::*;

// The map is built once, on the first call. The values are stored as given; no check of them
// happens here.
const std::map<std::string, Field>& TextOptions() {
  static const std::map<std::string, Field> options = {
      {"--manufacturer", &HeadlessOptions::manufacturer},
      {"--device", &HeadlessOptions::device},
      {"--format", &HeadlessOptions::format},
      {"--video-codec", &HeadlessOptions::videoCodec},
      {"--audio-codec", &HeadlessOptions::audioCodec},
      {"--kbps", &HeadlessOptions::kbps},
      {"--resolution", &HeadlessOptions::resolution},
      {"--aspect", &HeadlessOptions::aspect},
      {"--output", &HeadlessOptions::output},
  };
  return options;
}

}  // namespace

// When an option repeats, the last one wins: --overwrite against --no-overwrite, the text choices,
// --shard, --jobs and --preview. --files-from instead adds each list in turn. An error stops
// parsing at once, so "--jobs 0 --help" fails rather than printing the help.
std::optional<HeadlessOptions> ParseHeadlessOptions(const std::vector<std::string>& args, std::string& error) {
  HeadlessOptions o;
  bool onlyFiles = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-" and empty arguments are kept as file names here.
    if (onlyFiles || a.empty() || a[0] != '-' || a == "-") {
      o.files.push_back(a);
      continue;
    }
    std::string name = a;
    std::optional<std::string> value;
    // Only "--" options split at "=". For example, "--jobs=4" gives the name "--jobs" and the
    // value "4", while "-h=x" stays whole and is reported as unknown. "--report=" yields a present
    // but empty value.
    if (size_t eq = a.find('='); eq != std::string::npos && a.rfind("--", 0) == 0) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
    }
    // A value given inline is used first. Otherwise the next argument is consumed even if it
    // starts with "-", so "--device --jobs" takes "--jobs" as the device. Advancing i keeps the
    // main loop from reading it again.
    auto takeValue = [&]() -> std::optional<std::string> {
      if (value) return value;
      if (i + 1 < args.size()) return args[++i];
      error = Arg(Tr("HeadlessOptions", "option %1 needs a value"), {name});
      return std::nullopt;
    };
    if (name == "--") {
      onlyFiles = true;
    } else if (name == "--headless") {
    } else if (name == "--help" || name == "-h") {
      o.help = true;
    } else if (name == "--version") {
      o.version = true;
    } else if (name == "--list-devices") {
      o.listDevices = true;
    } else if (name == "--overwrite") {
      // overwrite stays unset unless one of these two options is given.
      o.overwrite = true;
    } else if (name == "--no-overwrite") {
      o.overwrite = false;
    } else if (name == "--null") {
      o.nulSeparated = true;
    } else if (name == "--resume") {
      o.resume = true;
    } else if (name == "--report") {
      auto v = takeValue();
      if (!v) return std::nullopt;
      // An empty value comes only from "--report=" or an empty next argument.
      if (v->empty()) {
        error = Tr("HeadlessOptions", "--report needs a file");
        return std::nullopt;
      }
      o.report = *v;
    } else if (name == "--preview") {
      // The seconds only after "=": a bare --preview is followed by files.
      double seconds = 10;
      if (value) {
        auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), seconds);
        // The negated range test also refuses a parsed NaN. For example, "--preview=0.5" and
        // "--preview=5s" both fail.
        if (ec != std::errc() || end != value->data() + value->size() || !(seconds >= 1 && seconds <= 600)) {
          error = Arg(Tr("HeadlessOptions", "--preview=SECONDS takes 1 to 600 seconds, not '%1'"), {*value});
          return std::nullopt;
        }
      }
      o.preview = seconds;
    } else if (name == "--max-size") {
      auto v = takeValue();
      if (!v) return std::nullopt;
      // The text itself is kept, not the parsed size, and "none" passes unparsed.
      if (*v != "none" && !ParseByteSize(*v)) {
        error = Arg(Tr("HeadlessOptions", "--max-size takes a size such as 25M or 1.5G (or none), not '%1'"), {*v});
        return std::nullopt;
      }
      o.maxSize = *v;
    } else if (name == "--files-from") {
      auto v = takeValue();
      if (!v) return std::nullopt;
      if (v->empty()) {
        error = Tr("HeadlessOptions", "--files-from needs a file (\"-\" for standard input)");
        return std::nullopt;
      }
      // Lists are kept in the order given. They are read later, after the files named directly.
      o.filesFrom.push_back(*v);
    } else if (name == "--shard") {
      auto v = takeValue();
      if (!v) return std::nullopt;
      // ParseShard writes its own message into error.
      o.shard = ParseShard(*v, &error);
      if (!o.shard) return std::nullopt;
    } else if (name == "--jobs") {
      auto v = takeValue();
      if (!v) return std::nullopt;
      int n = 0;
      auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
      // For example, "4x" fails the end check, and "0" and "11" fail the range.
      if (ec != std::errc() || end != v->data() + v->size() || n < 1 || n > 10) {
        error = Arg(Tr("HeadlessOptions", "--jobs takes a number from 1 to 10, not '%1'"), {*v});
        return std::nullopt;
      }
      o.jobs = n;
    } else if (auto it = TextOptions().find(name); it != TextOptions().end()) {
      auto v = takeValue();
      if (!v) return std::nullopt;
      o.*(it->second) = *v;
    } else {
      // This also catches single-dash options other than "-h".
      error = Arg(Tr("HeadlessOptions", "unknown option %1"), {name});
      return std::nullopt;
    }
  }
  return o;
}

// One entry a line, each marked for lupdate: the help is translated line by
// line (app/Headless.cpp), so a line added later shows in English until it is
// translated instead of taking the whole help back to English.
constexpr const char* kUsageLines[] = {
    NORVALE_TR_NOOP("Usage", "Usage: norvale --headless [OPTIONS] FILE...\n"),
    // "or:" as GNU tools write a second form, which help2man reads as part of
    // the synopsis.
    NORVALE_TR_NOOP("Usage", "   or: norvale --headless [OPTIONS] --files-from LIST [FILE...]\n"),
    NORVALE_TR_NOOP("Usage", "Converts each FILE for the chosen device without opening a window.\n"),
    NORVALE_TR_NOOP("Usage", "Choices not given keep what was last chosen in the window.\n"),
    "\n",
    NORVALE_TR_NOOP("Usage", "  --manufacturer TEXT   device maker, e.g. \"Apple\"\n"),
    NORVALE_TR_NOOP("Usage", "  --device TEXT         device model\n"),
    NORVALE_TR_NOOP("Usage", "  --format TEXT         file format (advanced options)\n"),
    NORVALE_TR_NOOP("Usage", "  --video-codec TEXT    video codec\n"),
    NORVALE_TR_NOOP("Usage", "  --audio-codec TEXT    audio codec\n"),
    NORVALE_TR_NOOP("Usage", "  --kbps TEXT           bit rate\n"),
    NORVALE_TR_NOOP("Usage", "  --resolution TEXT     resolution, e.g. 1280x720\n"),
    NORVALE_TR_NOOP("Usage", "  --aspect TEXT         aspect ratio, e.g. 16:9\n"),
    NORVALE_TR_NOOP("Usage", "  --max-size SIZE       make each file at most SIZE: 25M, 1.5G, 800k (1 MB is\n"),
    NORVALE_TR_NOOP("Usage", "                        1,000,000 bytes; MiB and GiB too); the picture gets the\n"),
    NORVALE_TR_NOOP("Usage", "                        most the size allows; \"none\" for no limit\n"),
    NORVALE_TR_NOOP("Usage", "  --preview[=SECONDS]   convert only SECONDS (10) from the middle of each file,\n"),
    NORVALE_TR_NOOP("Usage", "                        as NAME (preview).EXT, to see the result first\n"),
    NORVALE_TR_NOOP("Usage", "  --output DIR          output folder for this run (default: the saved one)\n"),
    NORVALE_TR_NOOP("Usage", "  --jobs N              conversions at once for this run, 1 to 10\n"),
    NORVALE_TR_NOOP("Usage", "  --overwrite           replace existing output files\n"),
    NORVALE_TR_NOOP("Usage", "  --no-overwrite        keep them and write name_1, name_2 ... instead\n"),
    NORVALE_TR_NOOP("Usage", "  --files-from LIST     also convert the files named in LIST, one a line\n"),
    NORVALE_TR_NOOP("Usage", "                        (empty lines skipped, a final \"\\r\" dropped); \"-\" reads\n"),
    NORVALE_TR_NOOP("Usage", "                        standard input; may be given more than once\n"),
    NORVALE_TR_NOOP("Usage", "  --null                the lists' names end with a zero byte instead\n"),
    NORVALE_TR_NOOP("Usage", "                        (find -print0); names are then taken exactly\n"),
    NORVALE_TR_NOOP("Usage", "  --shard K/N           convert only the files at positions K, K+N, K+2N ...\n"),
    NORVALE_TR_NOOP("Usage", "                        (from 0; 0 <= K < N) of the FILEs followed by the\n"),
    NORVALE_TR_NOOP("Usage", "                        lists, in that order: N runs given the same list\n"),
    NORVALE_TR_NOOP("Usage", "                        share it out, each file to exactly one of them\n"),
    NORVALE_TR_NOOP("Usage", "  --resume              skip each file already converted into the output folder\n"),
    NORVALE_TR_NOOP("Usage", "                        with the same choices and checked there; outputs are\n"),
    NORVALE_TR_NOOP("Usage", "                        recorded in the folder's .norvale-manifest.jsonl\n"),
    NORVALE_TR_NOOP("Usage", "  --report FILE         add to FILE one JSON line per file as it ends: source,\n"),
    NORVALE_TR_NOOP("Usage", "                        output, status (converted, copied, skipped, failed,\n"),
    NORVALE_TR_NOOP("Usage", "                        stopped), reason, seconds, bytes_in, bytes_out\n"),
    NORVALE_TR_NOOP("Usage", "  --list-devices        print one \"manufacturer|device\" line per device\n"),
    NORVALE_TR_NOOP("Usage", "  --help, --version\n"),
    "\n",
    NORVALE_TR_NOOP("Usage", "Exit status: 0 when every file was converted, 1 when a file was refused or\n"),
    NORVALE_TR_NOOP("Usage", "failed, 2 for a usage error or a list that cannot be read.\n"),
};

std::string HeadlessUsage() {
  // One line at a time: a line added later shows in English until it is
  // translated, instead of taking the whole help back to English.
  std::string text;
  // Each entry carries its own line end, so joining them gives the help lines in array order.
  for (const char* line : kUsageLines) text += TrText("Usage", line);
  return text;
}
