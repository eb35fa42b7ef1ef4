#include "app/WindowApp.h"

#include "app/StopSignals.h"

#include "core/Configuration.h"
#include "core/DebugLog.h"
#include "core/Translate.h"
#include "engine/ConverterCommand.h"
#include "platform/DBusDesktopSession.h"
#include "platform/QtEventLoop.h"
#include "platform/QtTranslations.h"
#include "ui/MyOneInstance.h"
#include "ui/SavedQueue.h"
#include "ui/TFormMain.h"
#include "ui/dialogs/SuggestPlayerCheck.h"
#include "ui/qt/AboutDialog.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/PlatformChoice.h"
#include "ui/qt/QtMessageBoxes.h"
#include "ui/qt/SettingsDialog.h"
#include "ui/qt/Style.h"
#include "ui/qt/SuggestPlayerDialog.h"

#include <QApplication>
#include <QMessageBox>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>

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

// Qt ends a start it cannot make (no window-system plugin that loads, no
// display that answers) with a fatal message and abort(). While the
// application object is being built, that message is passed on and Norvale
// ends with status 1 instead, like any other failed start.
QtMessageHandler previousMessageHandler = nullptr;

void FailedStartHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg && previousMessageHandler) {
    previousMessageHandler(type, context, message);
    return;
  }
  std::fprintf(stderr, "norvale: %s\n", message.toLocal8Bit().constData());
  if (type != QtFatalMsg) return;
  std::fputs(Tr("WindowApp", "norvale: the window could not be opened.\n").c_str(), stderr);
  std::fflush(stderr);
  std::_Exit(1);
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

// Errors escaping a click or any other event handler are shown, and the
// loop goes on.
class NorvaleApplication : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
      ShowError(QString::fromStdString(e.what()));
    } catch (...) {
      ShowError(QString());
    }
    return false;
  }
};

// Relative file arguments are made absolute here: a second start hands them
// to an instance that runs in another folder.
std::vector<std::string> FileArguments(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  bool onlyFiles = false;
  for (const std::string& a : args) {
    if (!onlyFiles && a == "--") {
      onlyFiles = true;
      continue;
    }
    std::error_code ec;
    std::string path = a.empty() ? a : std::filesystem::absolute(a, ec).string();
    files.push_back(ec ? a : path);
  }
  return files;
}

// Restores the standard-error boxes however Run ends.
struct MessageBoxesScope {
  explicit MessageBoxesScope(platform::MessageBoxes* boxes) { platform::SetMessageBoxes(boxes); }
  ~MessageBoxesScope() { platform::SetMessageBoxes(nullptr); }
};

int Run(QApplication& app, const std::vector<std::string>& files) {
  HoldRunningMark();
  Config();
  DebugLogInit();
  QApplication::setApplicationName("Norvale");
  QApplication::setApplicationDisplayName("Norvale");
  // How docks match the window to its desktop entry.
  QApplication::setDesktopFileName(platform::kDesktopFileId);
  norvale_style::ApplyNorvaleStyle(app);
  QtMessageBoxes boxes;
  MessageBoxesScope boxesScope(&boxes);

  // The hand-off decision comes first: a start that hands its files to the
  // running Norvale builds nothing else and ends at once.
  platform::QtEventLoop instanceLoop;
  OneInstanceOptions instanceOptions;
  // Lets test runs keep to themselves instead of handing files to each other
  // (or to the user's own Norvale).
  if (const char* tag = std::getenv("NORVALE_INSTANCE_TAG")) instanceOptions.tag = tag;
  MyOneInstance oneInstance(instanceLoop, files, instanceOptions);
  if (oneInstance.handedOver()) return 0;

  platform::QtEventLoop loop;
  // The logic outlives the widgets that show its lists: the window (and the
  // dialogs, its children) are destroyed first.
  std::optional<TFormMain> form;
  MainWindow window;
  TFormMain::Options options;
  options.args = files;
  options.session = std::make_shared<platform::DBusDesktopSession>();
  options.keepQueue = true;
  // Named like the single-instance objects: a window of another session or
  // another test run never meets this one's saved queue.
  options.queueScope = SavedQueueScope(instanceOptions.tag);
  form.emplace(loop, window, options);
  window.attach(*form);
  oneInstance.OnActivate = [&window] { window.activate(); };
  // Files handed over while the window closes would never be queued.
  window.onClosing = [&oneInstance] { oneInstance.stopReceiving(); };
  oneInstance.OnInstanceStarted = [&form](const std::vector<std::string>& params) {
    form->OneInstance1InstanceStarted(params);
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
  SuggestLocks suggestLocks(*form);
  SuggestPlayerCheck suggestCheck(suggestLocks, suggest.form());
  form->checkSuggestPlayer = [&suggestCheck](int extensionId) { suggestCheck.run(extensionId); };

  loop.setReceiver([&form](platform::Message& m) {
    try {
      form->Dispatch(m);
    } catch (const std::exception& e) {
      ShowError(QString::fromStdString(e.what()));
    } catch (...) {
      ShowError(QString());
    }
  });
  // A kill or a logout closes the window like the user would.
  StopSignals stopSignals([&window, &form] {
    form->closingForSignal();
    window.close();
  });

  window.show();
  app.exec();
  oneInstance.OnActivate = nullptr;
  oneInstance.OnInstanceStarted = nullptr;
  form->checkSuggestPlayer = nullptr;
  // A window whose start failed (it said why in a box) ends with status 1.
  return form->startFailed() ? 1 : 0;
}

bool HaveDisplay() {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace

int RunWindow(int argc, char** argv, const std::vector<std::string>& args, platform::QtTranslations& translations) {
  if (!HaveDisplay()) {
    std::fputs(Tr("WindowApp",
                  "norvale: no display to open the window on.\n"
                  "To convert without a window: norvale --headless --manufacturer ... --device ... FILE...\n")
                   .c_str(),
               stderr);
    return 1;
  }
  // Wayland in a Wayland session, else X11 (XWayland there): chosen before
  // Qt starts, which reads it once.
  UseSessionsWindowSystem();
  // Qt sees only the program's name: every argument is a file.
  int qtArgc = 1;
  previousMessageHandler = qInstallMessageHandler(FailedStartHandler);
  NorvaleApplication app(qtArgc, argv);
  qInstallMessageHandler(previousMessageHandler);
  // Qt's widgets and its own dialogs (the error box below included) speak
  // the same language as Tr().
  translations.attach();
  (void)argc;
  try {
    return Run(app, FileArguments(args));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "norvale: %s\n", e.what());
    ShowError(QString::fromStdString(e.what()));
  } catch (...) {
    std::string said = Tr("WindowApp", "The window ended on an unknown error.");
    std::fprintf(stderr, "norvale: %s\n", said.c_str());
    ShowError(QString::fromStdString(said));
  }
  return 1;
}
