#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>

namespace platform {

QtTranslations::QtTranslations() {
  QLocale locale = QLocale::system();
  // Built into the program (translations/translations.cmake), so a build
  // runs in its language without being installed.
  norvaleLoaded_ = norvale_.load(locale, "norvale", "_", ":/norvale/translations");
  if (norvaleLoaded_) {
    language_ = QFileInfo(norvale_.filePath()).completeBaseName().section('_', 1);
    // Qt's buttons in Norvale's language, not in whichever language of the
    // list Qt happens to have first.
    qtLoaded_ = qt_.load(QLocale(language_), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  }
}

std::string QtTranslations::translate(const char* context, const char* source) const {
  return norvaleLoaded_ ? norvale_.translate(context, source).toStdString() : std::string();
}

void QtTranslations::attach() {
  if (!QCoreApplication::instance()) return;
  // Numbers and dates as the language of the texts writes them ("0,29 MB"
  // beside German words), in the user's own variant of it when the locale
  // has that language (de_CH keeps its ".").
  // The system locale's own language is read from LANGUAGE too, so only its
  // name (from LC_ALL, LC_NUMERIC, LANG) says how it writes numbers.
  if (!language_.isEmpty()) {
    QString name = QLocale::system().name();
    QLocale::setDefault(QLocale(name.section('_', 0, 0) == language_ ? name : language_));
  }
  if (norvaleLoaded_) QCoreApplication::installTranslator(&norvale_);
  if (qtLoaded_) QCoreApplication::installTranslator(&qt_);
}

}  // namespace platform
