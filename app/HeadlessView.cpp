#include "app/HeadlessView.h"

#include "ui/StatusText.h"

#include <unistd.h>

HeadlessView::HeadlessView(FILE* out) : HeadlessView(out, isatty(fileno(out)) != 0) {}

HeadlessView::HeadlessView(FILE* out, bool live, FILE* messages) : out_(out), messages_(messages), live_(live) {
  list_.onChange = [this](int row) { rowChanged(row); };
}

void HeadlessView::showAlert(const std::string& caption, const std::string& text, int) {
  printAbove(out_, caption + ": " + text);
}

void HeadlessView::show(platform::BoxIcon, const std::string& caption, const std::string& text) {
  printAbove(messages_, caption + ": " + text);
}

void HeadlessView::printAbove(FILE* stream, const std::string& line) {
  // On a terminal the live lines are redrawn in place, and the next redraw
  // would clear a line printed below them.
  if (live_ && drawnLines_ > 0) {
    std::fprintf(out_, "\x1b[%dA\x1b[J", drawnLines_);
    std::fflush(out_);
    drawnLines_ = 0;
  }
  std::fprintf(stream, "%s\n", line.c_str());
  std::fflush(stream);
  if (live_) redraw();
}

void HeadlessView::rowChanged(int row) {
  if (live_) {
    redraw();
    return;
  }
  // Rows are never removed in a headless run, so indexes stay put.
  if (row < 0) return;
  if (lastStatus_.size() <= static_cast<size_t>(row)) lastStatus_.resize(static_cast<size_t>(row) + 1);
  std::string status = list_.subText(row, 2);
  if (status == lastStatus_[static_cast<size_t>(row)]) return;
  lastStatus_[static_cast<size_t>(row)] = status;
  std::fprintf(out_, "%s: %s\n", list_.caption(row).c_str(), ShownStatus(status).c_str());
  std::fflush(out_);
}

void HeadlessView::setStatusLine(const std::string& text) {
  if (!live_ || text == statusLine_) return;
  statusLine_ = text;
  redraw();
}

void HeadlessView::redraw() {
  // Back over the live lines of the last redraw, and clear them.
  if (drawnLines_ > 0) std::fprintf(out_, "\x1b[%dA\x1b[J", drawnLines_);
  size_t rows = static_cast<size_t>(list_.rowCount());
  if (printedForGood_.size() < rows) printedForGood_.resize(rows, false);
  // Rows never go away in a headless run, so an index stays its row. Rows
  // end roughly in order: the scans start at the first one not printed yet,
  // so the rows already ended are not walked again; the waiting rows behind
  // are, a look at each row's status per redraw.
  for (size_t row = firstUnprinted_; row < rows; ++row) {
    if (printedForGood_[row] || !rowEnded || !rowEnded(static_cast<int>(row))) continue;
    printRow(static_cast<int>(row));
    printedForGood_[row] = true;
  }
  while (firstUnprinted_ < rows && printedForGood_[firstUnprinted_]) ++firstUnprinted_;
  drawnLines_ = 0;
  for (size_t row = firstUnprinted_; row < rows; ++row) {
    if (printedForGood_[row] || list_.subText(static_cast<int>(row), 2) == "Queued") continue;
    printRow(static_cast<int>(row));
    ++drawnLines_;
  }
  if (!statusLine_.empty()) {
    std::fprintf(out_, "\x1b[2K%s\n", statusLine_.c_str());
    ++drawnLines_;
  }
  std::fflush(out_);
}

void HeadlessView::printRow(int row) {
  std::string progress = list_.subText(row, 1);
  std::string status = list_.subText(row, 2);
  // A running file's speed and time left, where the window has its tooltip.
  const std::string& toolTip = list_.rows[static_cast<size_t>(row)].toolTip;
  status = status == "Converting" && !toolTip.empty() ? toolTip : ShownStatus(status);
  std::fprintf(out_, "\x1b[2K%-40.40s %10s %5s  %s\n", list_.caption(row).c_str(), list_.subText(row, 0).c_str(),
               progress.c_str(), status.c_str());
}

void HeadlessView::finish() {
  if (live_) redraw();
}
