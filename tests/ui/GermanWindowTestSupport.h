#pragma once

#include "core/Configuration.h"
#include "platform/QtTranslations.h"
#include "tests/ui/WindowTestSupport.h"

#include <cstdlib>
#include <filesystem>

// The real window in German, as the program starts it: the language from
// the environment, then the application, then the translations, before any
// window exists; no saved settings.
class GermanWindowFixture : public WindowTest {
 protected:
  static void SetUpTestSuite() {
    setenv("LANGUAGE", "de", 1);
    MakeApplication();
    translations = new platform::QtTranslations;
    translations->attach();
    SetTranslator(translations->translator());
  }

  static void TearDownTestSuite() { SetTranslator(nullptr); }

  void SetUp() override {
    WindowTest::SetUp();
    std::filesystem::remove(Configuration::SettingsPath());
    BeforeOpen();
    OpenWindow();
  }

  // What a test sets up before the window opens.
  virtual void BeforeOpen() {}

  static inline platform::QtTranslations* translations = nullptr;
};
