// The window's two locks, the grid lock and the suggest lock, with the traces
// and owner text the logs rely on.
#include "core/DebugLog.h"
#include "platform/Clock.h"
#include "ui/TFormMain.h"

namespace {

std::string OwnerText(const char* file, int line) {
  return std::string(file) + ":" + std::to_string(line) + ", thread: " + std::to_string(platform::CurrentThreadId());
}

// One of the window's two locks with what its traces and owner text need:
// the grid lock and the suggest lock differ only in these.
struct WindowLock {
  platform::RecursiveLock* lock;
  std::string& owner;
  uint32_t level;
  const char* name;      // "Grid" or "Suggest"
  const char* lockName;  // as the FAILED line calls it
};

// Take and Release are the window locks' own implementation, which the
// thread-safety check cannot follow (it sees neither the null lock nor the
// owner text through the reference); LockGrid and the others state the
// contract that callers are checked against.
bool Take(const WindowLock& w, const char* file, int line) NO_THREAD_SAFETY_ANALYSIS {
  DebugLog(w.level, "TFormMain::Lock%s: BEGIN (%s:%d)", w.name, file, line);
  if (!w.lock) {
    DebugLog(w.level, "TFormMain::Lock%s: FAILED, could not get %s mutex (%s:%d)", w.name, w.lockName, file, line);
    return false;
  }
  w.lock->lock();
  w.owner = OwnerText(file, line);
  DebugLog(w.level, "TFormMain::Lock%s: END (%s:%d)", w.name, file, line);
  return true;
}

bool Release(const WindowLock& w, const char* file, int line) NO_THREAD_SAFETY_ANALYSIS {
  DebugLog(w.level, "TFormMain::Unlock%s: BEGIN (%s:%d)", w.name, file, line);
  // The owner text is the lock's: cleared while it is still held.
  w.owner = "No-one";
  if (w.lock) w.lock->unlock();
  DebugLog(w.level, "TFormMain::Unlock%s: END (%s:%d)", w.name, file, line);
  return true;
}

}  // namespace

bool TFormMain::LockGrid(const char* file, int line) NO_THREAD_SAFETY_ANALYSIS {
  windowThread_.AssertOnThread();
  return Take({gridViewLock_.get(), gridLockOwner, LOG_GRID_LOCK, "Grid", "gridViewLock"}, file, line);
}

bool TFormMain::UnlockGrid(const char* file, int line) NO_THREAD_SAFETY_ANALYSIS {
  windowThread_.AssertOnThread();
  return Release({gridViewLock_.get(), gridLockOwner, LOG_GRID_LOCK, "Grid", "gridViewLock"}, file, line);
}

bool TFormMain::LockSuggest(const char* file, int line) NO_THREAD_SAFETY_ANALYSIS {
  windowThread_.AssertOnThread();
  return Take({suggestMutex_.get(), suggestLockOwner, LOG_SUGGEST_LOCK, "Suggest", "suggestLock"}, file, line);
}

bool TFormMain::UnlockSuggest(const char* file, int line) NO_THREAD_SAFETY_ANALYSIS {
  windowThread_.AssertOnThread();
  return Release({suggestMutex_.get(), suggestLockOwner, LOG_SUGGEST_LOCK, "Suggest", "suggestLock"}, file, line);
}
