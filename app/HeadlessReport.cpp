/*
 * Writes the --report file and builds its lines. open checks the path once and keeps the
 * descriptor; each later add appends one finished JSON line in a single write. After the first
 * failed write, further adds do nothing. ReportStatus turns a queue row's status text into the
 * report's status and reason, and ReportLine turns an Entry into the line.
 */
#include "app/HeadlessReport.h"

#include "core/JsonLine.h"
#include "core/Translate.h"
#include "engine/JobStatus.h"

#include <cstdio>
#include <system_error>

namespace {

std::string ErrorText(int e) { return std::error_code(e, std::generic_category()).message(); }

}  // namespace

HeadlessReport::~HeadlessReport() {
  if (fd_ >= 0) files_.close(fd_);
}

bool HeadlessReport::open(const std::string& path, std::string* error) {
  int e = files_.openAppend(path, 0644, &fd_);
  platform::FileStat st;
  // The file is stat-ed after it is opened, so a FIFO or device named as the report is refused
  // too; any non-regular file becomes EINVAL for the message below.
  if (e == 0 && (e = files_.statOpen(fd_, &st)) == 0 && !st.regular) e = EINVAL;
  if (e != 0) {
    if (fd_ >= 0) files_.close(fd_);
    fd_ = -1;
    *error = Arg(Tr("Headless", "cannot open the report %1: %2"),
                 {path, e == ELOOP    ? Tr("Headless", "it is a symbolic link")
                        : e == EINVAL ? Tr("Headless", "it is not a regular file")
                                      : ErrorText(e)});
    return false;
  }
  path_ = path;
  return true;
}

void HeadlessReport::add(const Entry& entry) {
  // Once a write has failed, later entries are dropped, so the error shows up only once.
  if (fd_ < 0 || failed_) return;
  std::string line = ReportLine(entry);
  if (int e = files_.write(fd_, line.data(), line.size())) {
    failed_ = true;
    std::fprintf(stderr, "norvale: %s\n",
                 Arg(Tr("Headless", "cannot write the report %1: %2"), {path_, ErrorText(e)}).c_str());
  }
}

std::string ReportStatus(const std::string& rowStatus, std::optional<std::string>* reason) {
  reason->reset();
  if (rowStatus == kAlreadyConvertedStatus) {
    *reason = "already converted";
    return "skipped";
  }
  if (IsDoneStatus(rowStatus)) {
    // The note in brackets, for what the user should know of the file.
    std::string note = rowStatus.size() > 6 ? rowStatus.substr(6, rowStatus.size() - 7) : std::string();
    if (!note.empty()) *reason = note;
    return rowStatus.rfind("Done (copied", 0) == 0 ? "copied" : "converted";
  }
  if (rowStatus == "Stopped") return "stopped";
  const std::string error = "Error: ";
  *reason = rowStatus.rfind(error, 0) == 0 ? rowStatus.substr(error.size()) : rowStatus;
  // A file that never got to its end (a run ended at once by a second
  // signal) was stopped, not failed.
  if (rowStatus == "Queued" || rowStatus == "Converting" || rowStatus == "Reading the file\u2026") {
    reason->reset();
    return "stopped";
  }
  return "failed";
}

std::string ReportLine(const HeadlessReport::Entry& e) {
  JsonLine line;
  line.text("source", e.source);
  e.output ? line.text("output", *e.output) : line.null("output");
  line.text("status", e.status);
  e.reason ? line.text("reason", *e.reason) : line.null("reason");
  // Milliseconds are enough, and keep the lines short.
  line.real("seconds", static_cast<double>(static_cast<int64_t>(e.seconds * 1000 + 0.5)) / 1000);
  e.bytesIn ? line.integer("bytes_in", *e.bytesIn) : line.null("bytes_in");
  e.bytesOut ? line.integer("bytes_out", *e.bytesOut) : line.null("bytes_out");
  return line.line();
}
