#pragma once

#include <QString>
#include <QTranslator>

#include <functional>
#include <string>

namespace platform {

// Norvale's texts in the user's language, and Qt's own (the standard
// buttons of its dialogs). The language comes from the locale as gettext
// reads it: LANGUAGE first, then LC_ALL, LC_MESSAGES, LANG
// (QLocale::system().uiLanguages()). English needs no file.
//
// translate() works before any QCoreApplication exists, so `norvale --help`
// is translated too; the program hands it to core's Tr() (TranslatorScope).
// Once the application object exists, attach() makes
// QCoreApplication::translate (the Qt widgets and Qt's own dialogs) use the
// same files.
class QtTranslations {
 public:
  QtTranslations();
  QtTranslations(const QtTranslations&) = delete;
  QtTranslations& operator=(const QtTranslations&) = delete;

  // Also makes the language's locale Qt's default, for numbers and dates.
  void attach();
  // The translation of source, empty when there is none.
  std::string translate(const char* context, const char* source) const;
  // translate() as core's SetTranslator takes it; valid while this lives.
  std::function<std::string(const char*, const char*)> translator() const {
    return [this](const char* context, const char* source) { return translate(context, source); };
  }
  // The loaded language ("de", "fr"), empty when Norvale speaks English.
  QString language() const { return language_; }

 private:
  QTranslator norvale_;
  QTranslator qt_;
  bool norvaleLoaded_ = false;
  bool qtLoaded_ = false;
  QString language_;
};

}  // namespace platform
