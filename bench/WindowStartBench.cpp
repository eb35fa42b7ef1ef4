// Norvale's window start as the program runs it (RunWindow), ended at the
// main window's first paint. Prints the seconds from NORVALE_BENCH_T0 (the
// wall clock the caller read just before starting this process, as bash's
// $EPOCHREALTIME gives it) to that paint, then quits the way a close does.
#include "app/WindowApp.h"
#include "platform/fakes/TemporaryHome.h"
#include "ui/qt/MainWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

double WallSeconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

class FirstPaint : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* target, QEvent* event) override {
    if (done_ || event->type() != QEvent::Paint || !target->isWidgetType()) return false;
    if (!dynamic_cast<MainWindow*>(static_cast<QWidget*>(target)->window())) return false;
    done_ = true;
    const char* t0 = std::getenv("NORVALE_BENCH_T0");
    double start = t0 ? std::strtod(t0, nullptr) : 0;
    std::printf("%.4f\n", start > 0 ? WallSeconds() - start : -1.0);
    std::fflush(stdout);
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    return false;
  }

 private:
  bool done_ = false;
};

void WatchFirstPaint() {
  QCoreApplication::instance()->installEventFilter(new FirstPaint(QCoreApplication::instance()));
}
Q_COREAPP_STARTUP_FUNCTION(WatchFirstPaint)

}  // namespace

int main(int argc, char** argv) {
  std::string home = platform::UseTemporaryHome("norvale-bench-start");
  if (home.empty()) return 3;
  setenv("NORVALE_INSTANCE_TAG", ("bench-" + std::to_string(getpid())).c_str(), 1);
  int result = RunWindow(argc, argv, {});
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return result;
}
