/*
 * Keeps one installed translator and passes the texts the user sees through it, falling back to
 * the English source. Arg fills numbered markers in the result.
 */
#include "core/Translate.h"

#include <utility>

namespace {

Translator& Installed() {
  // A function-local static is built on first use, by whichever caller comes first.
  static Translator translator;
  return translator;
}

}  // namespace

void SetTranslator(Translator translator) { Installed() = std::move(translator); }

std::string TrText(const char* context, const std::string& source) {
  if (!Installed() || source.empty()) return source;
  std::string translated = Installed()(context, source.c_str());
  return translated.empty() ? source : translated;
}

std::string Tr(const char* context, const char* source) { return TrText(context, source); }

std::string Arg(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Arg("%2 of %1", {"3", "10"}) gives "10 of 3". A marker beyond the values given, or %0, stays
    // as written.
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      size_t index = static_cast<size_t>(text[i + 1] - '1');
      if (index < values.size()) {
        out += *(values.begin() + index);
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}
