#include "ui/LauncherProgress.h"

#include "ui/QueueOverview.h"

#include <utility>

LauncherProgress::LauncherProgress(platform::EventLoop& loop, std::function<double()> secondsNow)
    : secondsNow_(std::move(secondsNow)), timer_(loop.createTimer()) {
  timer_->setInterval(kMinIntervalMs);
  timer_->setHandler([this] {
    if (session_ && shown_)
      send();
    else
      timer_->setEnabled(false);
  });
}

void LauncherProgress::update(platform::DesktopSession* session, bool busy, double fraction, int64_t filesLeft) {
  if (!busy) {
    clear(session);
    return;
  }
  if (!session) return;
  session_ = session;
  // The title's rule, so both show the same number.
  percent_ = WholePercent(fraction);
  filesLeft_ = filesLeft;
  if (shown_ && percent_ == sentPercent_ && filesLeft_ == sentFilesLeft_) {
    timer_->setEnabled(false);
    return;
  }
  if (shown_ && (secondsNow_() - sentAt_) * 1000 < kMinIntervalMs) {
    // Armed once for the change held back; restarting it at every report
    // would be work on the window's thread for nothing.
    if (!timer_->enabled()) timer_->setEnabled(true);
    return;
  }
  send();
}

void LauncherProgress::send() {
  timer_->setEnabled(false);
  session_->showProgress(percent_ / 100.0, filesLeft_);
  shown_ = true;
  sentPercent_ = percent_;
  sentFilesLeft_ = filesLeft_;
  sentAt_ = secondsNow_();
}

void LauncherProgress::clear(platform::DesktopSession* session) {
  timer_->setEnabled(false);
  session_ = nullptr;
  sentPercent_ = -1;
  sentFilesLeft_ = -1;
  if (!shown_) return;
  shown_ = false;
  if (session) session->clearProgress();
}
