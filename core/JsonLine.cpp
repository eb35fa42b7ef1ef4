#include "core/JsonLine.h"

#include <charconv>
#include <cmath>

namespace {

// The length of the valid UTF-8 sequence at text[i], 0 when there is none.
size_t Utf8Length(std::string_view text, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char c = byte(i);
  // The lead byte decides the length: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx gives 3 and
  // 11110xxx gives 4, so C3 A9 is a two-byte sequence. A continuation byte 10xxxxxx, or F8 and
  // above, gives 0.
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  // Overlong forms, surrogates and code points past U+10FFFF are no UTF-8.
  if (n == 2 && c < 0xC2) return 0;
  // After E0 the next byte must be at least A0, or the form is overlong; after ED it must be below
  // A0, or it encodes a surrogate.
  if (n == 3 && ((c == 0xE0 && byte(i + 1) < 0xA0) || (c == 0xED && byte(i + 1) >= 0xA0))) return 0;
  // After F0 a byte below 90 is overlong, and from F4 90 upward the code point lies past U+10FFFF.
  if (n == 4 && ((c == 0xF0 && byte(i + 1) < 0x90) || c > 0xF4 || (c == 0xF4 && byte(i + 1) >= 0x90))) return 0;
  return n;
}

void Quote(std::string& out, std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = Utf8Length(text, i);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F || n == 0) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
      n = 1;
    } else {
      out.append(text.substr(i, n));
      i += n;
      continue;
    }
    i += n == 0 ? 1 : n;
  }
  out += '"';
}

// One forward pass over s_, with i_ as the cursor. Each method consumes what it matched or reports
// failure, and any failure makes object() give up on the whole line.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}

  std::optional<JsonFields> object() {
    JsonFields fields;
    skipBlanks();
    if (!take('{')) return std::nullopt;
    skipBlanks();
    if (take('}')) return end(fields);
    for (;;) {
      skipBlanks();
      auto name = string();
      skipBlanks();
      if (!name || !take(':')) return std::nullopt;
      skipBlanks();
      if (peek() == '"') {
        auto value = string();
        if (!value) return std::nullopt;
        // A repeated name keeps the value seen last.
        fields.texts[*name] = *value;
      } else if (word("null") || word("true") || word("false")) {
      } else {
        // Anything else must be a number, so a nested object or array fails here and the line is
        // rejected.
        auto value = number();
        if (!value) return std::nullopt;
        fields.numbers[*name] = *value;
      }
      skipBlanks();
      if (take('}')) return end(fields);
      if (!take(',')) return std::nullopt;
    }
  }

 private:
  char peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
  bool take(char c) {
    // peek gives '\0' past the end, so the bounds test keeps take('\0') from stepping beyond the
    // text.
    if (peek() != c || i_ >= s_.size()) return false;
    ++i_;
    return true;
  }
  bool word(std::string_view w) {
    if (s_.substr(i_, w.size()) != w) return false;
    i_ += w.size();
    return true;
  }
  void skipBlanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n')) ++i_;
  }
  std::optional<JsonFields> end(JsonFields& fields) {
    skipBlanks();
    // Only blanks may follow the closing brace: a final newline is accepted, and trailing text is
    // not.
    if (i_ != s_.size()) return std::nullopt;
    return std::move(fields);
  }

  std::optional<std::string> number() {
    size_t start = i_;
    while (i_ < s_.size() && std::string_view("+-.eE0123456789").find(s_[i_]) != std::string_view::npos) ++i_;
    if (start == i_) return std::nullopt;
    double d = 0;
    auto text = s_.substr(start, i_ - start);
    // from_chars must read every collected character, so "1-2" fails, and so does "+5", because
    // from_chars takes no plus sign. The text is kept rather than the double, so an integer beyond
    // double precision survives.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return std::string(text);
  }

  // Encodes a code point in one to four bytes; for example, U+20AC gives E2 82 AC.
  static void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  std::optional<uint32_t> hex4() {
    if (i_ + 4 > s_.size()) return std::nullopt;
    uint32_t v = 0;
    // All four digits must be read, so "00e9" gives 0xE9, while "0e9z" or a text ending early
    // fails.
    auto [end, ec] = std::from_chars(s_.data() + i_, s_.data() + i_ + 4, v, 16);
    if (ec != std::errc() || end != s_.data() + i_ + 4) return std::nullopt;
    i_ += 4;
    return v;
  }

  std::optional<std::string> string() {
    if (!take('"')) return std::nullopt;
    std::string out;
    while (i_ < s_.size()) {
      char c = s_[i_++];
      if (c == '"') return out;
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i_ >= s_.size()) return std::nullopt;
      char e = s_[i_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          auto cp = hex4();
          if (!cp) return std::nullopt;
          if (*cp < 0x100) {
            // The byte as JsonLine wrote it (see JsonLine.h).
            out += static_cast<char>(*cp);
          } else if (*cp >= 0xD800 && *cp < 0xDC00 && word("\\u")) {
            auto low = hex4();
            if (!low || *low < 0xDC00 || *low >= 0xE000) return std::nullopt;
            AppendUtf8(out, 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00));
          } else if (*cp >= 0xD800 && *cp < 0xE000) {
            return std::nullopt;
          } else {
            AppendUtf8(out, *cp);
          }
          break;
        }
        default:
          return std::nullopt;
      }
    }
    return std::nullopt;
  }

  std::string_view s_;
  size_t i_ = 0;
};

}  // namespace

void JsonLine::key(std::string_view name) {
  // body_ starts as "{", so a size above one means a field is already there and needs a comma
  // first.
  if (body_.size() > 1) body_ += ',';
  Quote(body_, name);
  body_ += ':';
}

JsonLine& JsonLine::text(std::string_view name, std::string_view value) {
  key(name);
  Quote(body_, value);
  return *this;
}

JsonLine& JsonLine::integer(std::string_view name, int64_t value) {
  key(name);
  body_ += std::to_string(value);
  return *this;
}

JsonLine& JsonLine::real(std::string_view name, double value) {
  // NaN and infinities have no JSON form.
  if (!std::isfinite(value)) return null(name);
  key(name);
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  body_.append(buffer, ec == std::errc() ? end : buffer);
  return *this;
}

JsonLine& JsonLine::null(std::string_view name) {
  key(name);
  body_ += "null";
  return *this;
}

std::optional<std::string> JsonFields::text(const std::string& key) const {
  auto it = texts.find(key);
  if (it == texts.end()) return std::nullopt;
  return it->second;
}

std::optional<int64_t> JsonFields::integer(const std::string& key) const {
  auto it = numbers.find(key);
  if (it == numbers.end()) return std::nullopt;
  int64_t n = 0;
  const std::string& t = it->second;
  // "1.5", "1e3" and values beyond int64 give nullopt here, though real() reads the first two.
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return n;
}

std::optional<double> JsonFields::real(const std::string& key) const {
  auto it = numbers.find(key);
  if (it == numbers.end()) return std::nullopt;
  double d = 0;
  const std::string& t = it->second;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return d;
}

std::optional<JsonFields> ParseJsonLine(std::string_view line) { return Reader(line).object(); }
