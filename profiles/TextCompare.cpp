#include "profiles/TextCompare.h"

#include <algorithm>
#include <locale>
#include <stdexcept>

namespace {

const std::locale& UserLocale() {
  static const std::locale locale = [] {
    try {
      return std::locale("");
    } catch (const std::runtime_error&) {
      // A locale named in the environment but not installed: plain byte order
      // is still a usable order.
      return std::locale::classic();
    }
  }();
  return locale;
}

// Invalid bytes become lone surrogates U+DC80..U+DCFF, which no valid text
// decodes to, so two different byte strings never fold alike by accident.
wchar_t InvalidByte(unsigned char byte) { return static_cast<wchar_t>(0xDC00 + byte); }

std::wstring DecodeUtf8(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    int length = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
      out.push_back(static_cast<wchar_t>(lead));
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, code = lead & 0x07, minimum = 0x10000;
    }
    bool valid = length > 0 && i + static_cast<size_t>(length) <= text.size();
    for (int k = 1; valid && k < length; ++k) {
      unsigned char next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((next & 0xC0) != 0x80) valid = false;
      code = (code << 6) | (next & 0x3F);
    }
    valid = valid && code >= minimum && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    if (valid) {
      out.push_back(static_cast<wchar_t>(code));
      i += static_cast<size_t>(length);
    } else {
      out.push_back(InvalidByte(lead));
      ++i;
    }
  }
  return out;
}

std::wstring Fold(std::string_view text) {
  std::wstring wide = DecodeUtf8(text);
  if (!wide.empty()) std::use_facet<std::ctype<wchar_t>>(UserLocale()).tolower(wide.data(), wide.data() + wide.size());
  return wide;
}

}  // namespace

bool SameTextIgnoringCase(std::string_view a, std::string_view b) { return a == b || Fold(a) == Fold(b); }

int CompareTextIgnoringCase(std::string_view a, std::string_view b) {
  std::wstring fa = Fold(a);
  std::wstring fb = Fold(b);
  if (fa == fb) return 0;
  const auto& collate = std::use_facet<std::collate<wchar_t>>(UserLocale());
  int order = collate.compare(fa.data(), fa.data() + fa.size(), fb.data(), fb.data() + fb.size());
  if (order != 0) return order;
  return fa < fb ? -1 : 1;
}

void SortedTextSet::add(const std::string& text) {
  // Equal texts compare as 0, so a spelling already held can only sit at the
  // insertion point.
  auto it = std::lower_bound(texts_.begin(), texts_.end(), text, [](const std::string& held, const std::string& t) {
    return CompareTextIgnoringCase(held, t) < 0;
  });
  if (it != texts_.end() && CompareTextIgnoringCase(*it, text) == 0) return;
  texts_.insert(it, text);
}
