// A stand-in for the window program in the single-instance tests: it makes
// the start-up decision exactly as Norvale does and reports on standard
// output, one line each:
//   START <first|took-over|handed-over|stand-alone>
//   OWN <path>       a file of its own command line (a receiving instance queues these itself)
//   ACTIVATE         the window would come to the front
//   BATCH <n>        a hand-off of n paths arrived
//   ROW <path>       a path reached AddFileToQueue
// A handed-over path "QUIT" ends a receiving instance normally.
// NORVALE_INSTANCE_TAG and NORVALE_INSTANCE_WAIT_MS set the options; the
// session comes from XDG_RUNTIME_DIR, WAYLAND_DISPLAY and DISPLAY, as in Norvale.
#include "core/Messages.h"
#include "platform/QtEventLoop.h"
#include "ui/InstanceHandoffReceiver.h"
#include "ui/MyOneInstance.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // Qt sees only the program name: every argument is a file to hand over.
  int qtArgc = 1;
  QCoreApplication app(qtArgc, argv);
  std::vector<std::string> args(argv + 1, argv + argc);

  OneInstanceOptions options;
  if (const char* tag = std::getenv("NORVALE_INSTANCE_TAG")) options.tag = tag;
  if (const char* wait = std::getenv("NORVALE_INSTANCE_WAIT_MS")) options.waitMs = std::atoi(wait);

  platform::QtEventLoop windowLoop;
  platform::QtEventLoop instanceLoop;
  InstanceHandoffReceiver receiver(windowLoop, [&](const std::string& path) {
    if (path == "QUIT")
      windowLoop.quit();
    else
      Say("ROW " + path);
  });

  MyOneInstance oneInstance(instanceLoop, args, options);
  Say(std::string("START ") + MyOneInstance::StartName(oneInstance.start()));
  if (oneInstance.handedOver()) return 0;

  oneInstance.OnActivate = [] { Say("ACTIVATE"); };
  oneInstance.OnInstanceStarted = [&](const std::vector<std::string>& list) {
    Say("BATCH " + std::to_string(list.size()));
    receiver.OneInstance1InstanceStarted(list);
  };
  windowLoop.setReceiver([&](platform::Message& message) {
    if (message.msg == UM_NEW_INSTANCE_STARTED) receiver.NewInstanceStartedHandler();
  });
  for (const std::string& path : args) Say("OWN " + path);
  return app.exec();
}
