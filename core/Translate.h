#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

// Texts the user reads are written in English in the code and pass through
// Tr(context, source) where they are shown. The English text is the key and
// also what shows when no translation is installed or it lacks the text.
//
// lupdate finds the calls because it runs with
// "-tr-function-alias translate+=Tr,translate+=GetText,QT_TRANSLATE_NOOP+=NORVALE_TR_NOOP"
// (translations/translations.cmake), so both arguments must be string
// literals there. Texts kept in tables are marked with NORVALE_TR_NOOP and
// translated later with TrText.
//
// Log lines and statuses that code compares stay English: translate them
// only where they are shown.
std::string Tr(const char* context, const char* source);

// The same for a text that is not a literal (a table entry, a stored
// status): unknown texts come back unchanged.
std::string TrText(const char* context, const std::string& source);

#define NORVALE_TR_NOOP(context, source) source

// Fills "%1" … "%9" with values, in one pass, so a value holding "%2" stays
// as it is. Translations may move the markers; printf formats could not be
// trusted from a translation file.
std::string Arg(std::string_view text, std::initializer_list<std::string_view> values);

// Answers a translation, or an empty text when there is none. The window and
// the headless mode install one (platform/QtTranslations) before any other
// thread starts; nothing installed means English.
using Translator = std::function<std::string(const char* context, const char* source)>;
void SetTranslator(Translator translator);

// Installs a translator for its lifetime.
class TranslatorScope {
 public:
  explicit TranslatorScope(Translator translator) { SetTranslator(std::move(translator)); }
  ~TranslatorScope() { SetTranslator(nullptr); }
  TranslatorScope(const TranslatorScope&) = delete;
  TranslatorScope& operator=(const TranslatorScope&) = delete;
};
