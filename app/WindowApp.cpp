#include "app/WindowApp.h"

#include "core/Configuration.h"
#include "core/DebugLog.h"
#include "engine/ConverterCommand.h"
#include "platform/QtEventLoop.h"
#include "ui/MyOneInstance.h"
#include "ui/TFormMain.h"
#include "ui/dialogs/SuggestPlayerCheck.h"
#include "ui/qt/AboutDialog.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/QtMessageBoxes.h"
#include "ui/qt/SettingsDialog.h"
#include "ui/qt/Style.h"
#include "ui/qt/SuggestPlayerDialog.h"

#include <QApplication>
#include <QMessageBox>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <memory>

namespace {

// Marks a running Norvale of this user: a shared lock on a per-user file
// that exists while any instance runs. Nothing waits on it.
void HoldRunningMark() {
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  std::string folder = runtime && *runtime ? runtime : "/tmp";
  std::string path = folder + "/NorvaleMutex-" + std::to_string(getuid());
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) flock(fd, LOCK_SH | LOCK_NB);  // kept open for the process's life
}

void ShowError(const QString& text) {
  QMessageBox box(QMessageBox::Critical, "Norvale", text, QMessageBox::Ok);
  box.exec();
}

class SuggestLocks : public SuggestLocking {
 public:
  explicit SuggestLocks(TFormMain& form) : form_(form) {}
  bool LockSuggest(const char* file, int line) override { return form_.LockSuggest(file, line); }
  bool UnlockSuggest(const char* file, int line) override { return form_.UnlockSuggest(file, line); }

 private:
  TFormMain& form_;
};

int Run(QApplication& app, const std::vector<std::string>& args) {
  HoldRunningMark();
  Config();
  DebugLogInit();
  QApplication::setApplicationName("Norvale");
  QApplication::setApplicationDisplayName("Norvale");
  QApplication::setDesktopFileName("norvale");
  norvale_style::ApplyNorvaleStyle(app);
  QtMessageBoxes boxes;
  platform::SetMessageBoxes(&boxes);

  // The hand-off decision comes first: a start that hands its files to the
  // running Norvale builds nothing else and ends at once.
  platform::QtEventLoop instanceLoop;
  OneInstanceOptions instanceOptions;
  // Lets test runs keep to themselves instead of handing files to each other
  // (or to the user's own Norvale).
  if (const char* tag = std::getenv("NORVALE_INSTANCE_TAG")) instanceOptions.tag = tag;
  MyOneInstance oneInstance(instanceLoop, args, instanceOptions);
  if (oneInstance.handedOver()) return 0;

  platform::QtEventLoop loop;
  MainWindow window;
  TFormMain::Options options;
  options.args = args;
  TFormMain form(loop, window, options);
  window.attach(form);
  oneInstance.OnActivate = [&window] { window.activate(); };
  oneInstance.OnInstanceStarted = [&form](const std::vector<std::string>& params) {
    form.OneInstance1InstanceStarted(params);
  };

  SettingsDialog settings(&window);
  // The About box names the converter the workers will really run.
  std::string converter = FindConverter("ffmpeg", ProgramFolder());
  AboutDialog about(&window, converter.empty() ? "ffmpeg" : converter);
  SuggestPlayerDialog suggest(&window);
  QWidget spareForm;  // never shown
  spareForm.setWindowTitle("Form1");
  window.onShowSettings = [&settings] { settings.exec(); };
  window.onShowAbout = [&about] { about.exec(); };
  SuggestLocks suggestLocks(form);
  SuggestPlayerCheck suggestCheck(suggestLocks, suggest.form());
  form.checkSuggestPlayer = [&suggestCheck](int extensionId) { suggestCheck.run(extensionId); };

  loop.setReceiver([&form](platform::Message& m) {
    // An error escaping a handler is shown, and the loop goes on.
    try {
      form.Dispatch(m);
    } catch (const std::exception& e) {
      ShowError(QString::fromStdString(e.what()));
    } catch (...) {
      ShowError(QString());
    }
  });

  window.show();
  app.exec();
  platform::SetMessageBoxes(nullptr);
  return 0;
}

}  // namespace

int RunWindow(int argc, char** argv, const std::vector<std::string>& args) {
  QApplication app(argc, argv);
  try {
    return Run(app, args);
  } catch (const std::exception& e) {
    ShowError(QString::fromStdString(e.what()));
  } catch (...) {
    ShowError(QString());
  }
  return 0;
}
