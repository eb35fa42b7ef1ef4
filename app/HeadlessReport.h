#pragma once

#include "platform/FileSystem.h"

#include <cstdint>
#include <optional>
#include <string>

// The --report file: one JSON object a line for each file as it ends, added
// at the end of the file in one write, so the runs of a batch may share one
// report and a run killed midway leaves every line it wrote whole.
class HeadlessReport {
 public:
  struct Entry {
    std::string source;
    std::optional<std::string> output;  // the file written or found; none when nothing was
    std::string status;                 // converted, copied, skipped, failed or stopped
    std::optional<std::string> reason;  // why it failed, was skipped, or what to know of it
    double seconds = 0;
    std::optional<int64_t> bytesIn, bytesOut;
  };

  explicit HeadlessReport(platform::FileSystem& files) : files_(files) {}
  ~HeadlessReport();
  HeadlessReport(const HeadlessReport&) = delete;
  HeadlessReport& operator=(const HeadlessReport&) = delete;

  // Opens path for adding lines: created when missing, never through a
  // symbolic link, only a regular file. False with a message in error.
  bool open(const std::string& path, std::string* error);
  // Adds entry's line; a failure is told once on standard error.
  void add(const Entry& entry);

 private:
  platform::FileSystem& files_;
  std::string path_;
  int fd_ = -1;
  bool failed_ = false;
};

// A row's status in the queue list ("Done (copied, no quality lost)",
// "Error: <reason>", "Stopped" ...) as the report's status, and its reason.
std::string ReportStatus(const std::string& rowStatus, std::optional<std::string>* reason);

// The line that records entry.
std::string ReportLine(const HeadlessReport::Entry& entry);
