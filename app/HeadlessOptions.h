#pragma once

#include "app/FileList.h"

#include <optional>
#include <string>
#include <vector>

// The command line of a headless run. See HeadlessUsage() for the meaning.
struct HeadlessOptions {
  std::optional<std::string> manufacturer, device, format, videoCodec, audioCodec, kbps, resolution, aspect;
  std::optional<std::string> output;
  // --max-size: "25M", "1.5G" …, or "none"; checked by the parser.
  std::optional<std::string> maxSize;
  // --preview[=SECONDS]: a stretch of each file's middle instead of the whole.
  std::optional<double> preview;
  std::optional<int> jobs;
  std::optional<bool> overwrite;
  bool listDevices = false;
  bool help = false;
  bool version = false;
  std::vector<std::string> files;
  // Lists of more files (--files-from, "-" for standard input), read after
  // the options, their names queued after the arguments in this order.
  std::vector<std::string> filesFrom;
  bool nulSeparated = false;  // --null: the lists are find -print0 output
  std::optional<Shard> shard;
  // --resume: files already converted into the output folder are skipped,
  // and the outputs are recorded there (engine/Manifest.h).
  bool resume = false;
  // --report FILE: a JSON line per file as it ends (app/HeadlessReport.h).
  std::optional<std::string> report;
};

// Parses the arguments after the program name (with or without --headless
// among them). nullopt with a message in error on a usage error.
std::optional<HeadlessOptions> ParseHeadlessOptions(const std::vector<std::string>& args, std::string& error);

// The --help text, in the user's language where it is translated.
std::string HeadlessUsage();
