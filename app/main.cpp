// Norvale's entry point: the window, or the headless command line when asked
// for one.
#include "app/Headless.h"
#include "app/WindowApp.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& a : args) {
    if (a == "--") break;
    if (a == "--headless" || a == "--help" || a == "-h" || a == "--version" || a == "--list-devices")
      return RunHeadless(argc, argv, args);
  }
  return RunWindow(argc, argv, args);
}
