#pragma once

#include "core/Configuration.h"
#include "engine/MyVideo.h"
#include "platform/QtEventLoop.h"
#include "tests/ui/FormTestSupport.h"
#include "ui/TFormMain.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/QueueListWidget.h"
#include "ui/qt/Style.h"

#include <QApplication>
#include <QElapsedTimer>

#include <functional>
#include <memory>

// The controls Tab visits, by their accessible names, from the first focus
// round to the first again; "Follow us" goes last.
inline const char* const kTabOrder[] = {"Add your videos",
                                        "Manufacturer",
                                        "Device",
                                        "Preview",
                                        "Add file(s)",
                                        "About",
                                        "Help",
                                        "Show videos",
                                        "Save to folder",
                                        "Select folder to save videos to",
                                        "Settings",
                                        "Advanced options",
                                        "File format",
                                        "Video codec",
                                        "Audio codec",
                                        "Kbps",
                                        "Resolution",
                                        "Aspect ratio",
                                        "Size limit",
                                        "Follow us",
                                        "Add your videos"};

// The real main window and its form as the program builds them, on Qt's
// offscreen platform over the real loop and workers, converting with the
// stand-in converter into dir + "out/". The application is made by the test
// program (MakeApplication), once, as each one needs its own environment
// first.
class WindowTest : public FormTest {
 protected:
  // The application with Norvale's style, made once per process.
  static QApplication& MakeApplication() {
    static int argc = 1;
    static char name[] = "norvale-test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) norvale_style::ApplyNorvaleStyle(*new QApplication(argc, argv));
    return *qApp;
  }

  // Builds the window and its form, shows it and returns once its queue
  // exists. An open window is closed first, as a program ends before the
  // next start.
  void OpenWindow() {
    CloseWindow();
    window = std::make_unique<MainWindow>();
    TFormMain::Options options;
    // The stand-in converter copies text files, which no probe reads as media.
    options.probe = probe;
    qtForm = std::make_unique<TFormMain>(qtLoop, *window, options);
    Config().prefs.SaveTo = dir + "out/";
    window->attach(*qtForm);
    qtLoop.setReceiver([this](platform::Message& m) { qtForm->Dispatch(m); });
    window->show();
    ProcessUntil([&] { return qtForm->downloadQueue != nullptr; });
  }

  void CloseWindow() {
    window.reset();  // the widgets go first: the drop-downs still refer to the form's lists
    qtForm.reset();
  }

  void TearDown() override {
    CloseWindow();
    FormTest::TearDown();
  }

  // Handles events until done() holds; the test fails after 30 s.
  void ProcessUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
      ASSERT_LT(timer.elapsed(), 30000) << "timed out";
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
  }

  // Whether the window has the end of the job in row. A worker reports a
  // job's last status first and its end after it, so a row can read "Done"
  // while the job still counts as converting: the status line counts it so,
  // Delete asks to stop it and a double-click neither opens it nor shows its
  // details. Tests that go on from a finished row wait for this.
  bool Ended(int row) const {
    MyVideo* job = qtForm->rowData(row);
    return job && job->done;
  }

  platform::QtEventLoop qtLoop;
  // What the window's workers read sources with; none for text files.
  std::shared_ptr<platform::MediaProbe> probe;
  std::unique_ptr<MainWindow> window;
  std::unique_ptr<TFormMain> qtForm;
};
