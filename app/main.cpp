// Norvale's entry point: the window, or the headless command line when asked
// for one.
#include "app/Headless.h"
#include "app/WindowApp.h"
#include "core/Translate.h"
#include "platform/QtTranslations.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
  // First of all, so that whatever can go wrong from here on, a start that
  // fails included, is told in the user's language.
  platform::QtTranslations translations;
  TranslatorScope translator(translations.translator());
  std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& a : args) {
    if (a == "--") break;
    if (a == "--headless" || a == "--help" || a == "-h" || a == "--version" || a == "--list-devices")
      return RunHeadless(argc, argv, args);
  }
  return RunWindow(argc, argv, args, translations);
}
