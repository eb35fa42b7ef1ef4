/*
 * Out-of-line bodies for the fake clock's forward move and for the recording message boxes.
 */
#include "platform/fakes/Fakes.h"

namespace platform {

void FakeClock::advanceMs(int ms) {
  MutexLock lock(mutex_);
  // Example: 23:59:59.900 plus 200 ms gives 86400100, which wraps to 100, so the clock reads
  // 00:00:00.100.
  long total =
      ((static_cast<long>(time_.hour) * 60 + time_.minute) * 60 + time_.second) * 1000 + time_.millisecond + ms;
  total %= 24L * 3600 * 1000;
  time_.millisecond = static_cast<int>(total % 1000);
  total /= 1000;
  time_.second = static_cast<int>(total % 60);
  total /= 60;
  time_.minute = static_cast<int>(total % 60);
  time_.hour = static_cast<int>(total / 60);
}

void RecordingMessageBoxes::show(BoxIcon icon, const std::string& caption, const std::string& text) {
  Box box{icon, caption, text};
  boxes.push_back(box);
  if (onShow) onShow(box);  // a copy: a nested box may grow the vector
}

}  // namespace platform
