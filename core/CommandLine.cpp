/*
 * Splits converter command templates into arguments with shell-like quoting but no expansion,
 * fills values into templates so that split returns them unchanged, and renders arguments as POSIX
 * shell text. FillTemplateValues tracks the same quote states SplitArguments uses, so each value
 * is escaped for where it lands.
 */
#include "core/CommandLine.h"

#include <cctype>

std::optional<std::vector<std::string>> SplitArguments(const std::string& text) {
  std::vector<std::string> out;
  std::string current;
  // Marks that an argument has started, even an empty quoted one, so a '' b gives three arguments
  // with an empty middle one.
  bool inArgument = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (inArgument) out.push_back(current);
      current.clear();
      inArgument = false;
      continue;
    }
    inArgument = true;
    if (c == '\'') {
      size_t end = text.find('\'', i + 1);
      if (end == std::string::npos) return std::nullopt;
      current.append(text, i + 1, end - i - 1);
      i = end;
    } else if (c == '"') {
      for (++i;; ++i) {
        if (i >= text.size()) return std::nullopt;
        char d = text[i];
        if (d == '"') break;
        if (d == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) d = text[++i];
        current += d;
      }
    } else if (c == '\\') {
      // A backslash as the last character is dropped but still starts an argument, so a text of
      // just a backslash gives one empty argument.
      if (i + 1 < text.size()) current += text[++i];
    } else {
      current += c;
    }
  }
  if (inArgument) out.push_back(current);
  return out;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// value as SplitArguments reads it back outside quotes.
std::string EscapeUnquoted(const std::string& value) {
  // Without the '' an empty value would vanish, and the argument it formed with it.
  if (value.empty()) return "''";
  std::string out;
  for (char c : value) {
    if (IsBlank(c) || c == '\'' || c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// value as SplitArguments reads it back inside "…".
std::string EscapeDoubleQuoted(const std::string& value) {
  std::string out;
  for (char c : value) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

std::string FillTemplateValues(const std::string& templateText,
                               const std::vector<std::pair<std::string, std::string>>& values) {
  enum class Quote { None, Single, Double };
  Quote quote = Quote::None;
  // Inside "…", the last character copied was a backslash that stands for
  // itself ("\@" is a backslash and an at sign). Were a value starting with
  // an escape put right after it, the two would pair up, so it is doubled.
  bool loneBackslash = false;
  std::string out;
  out.reserve(templateText.size());
  size_t i = 0;
  while (i < templateText.size()) {
    bool filled = false;
    // Values are tried in vector order and the first match wins, so a placeholder that is a prefix
    // of another must come after it.
    for (const auto& [placeholder, value] : values) {
      // An empty placeholder would match at every position.
      if (placeholder.empty() || templateText.compare(i, placeholder.size(), placeholder) != 0) continue;
      if (quote == Quote::None) {
        out += EscapeUnquoted(value);
      } else if (quote == Quote::Double) {
        if (loneBackslash) out += '\\';
        out += EscapeDoubleQuoted(value);
      } else if (!value.empty()) {
        out += "'" + EscapeUnquoted(value) + "'";
      }
      i += placeholder.size();
      filled = true;
      break;
    }
    loneBackslash = false;
    if (filled) continue;

    const char c = templateText[i++];
    out += c;
    if (quote == Quote::Single) {
      if (c == '\'') quote = Quote::None;
    } else if (quote == Quote::Double) {
      if (c == '"') {
        quote = Quote::None;
      } else if (c == '\\') {
        // The pair is copied whole so an escaped quote does not end the double-quote state.
        if (i < templateText.size() && (templateText[i] == '"' || templateText[i] == '\\'))
          out += templateText[i++];
        else
          loneBackslash = true;
      }
    } else if (c == '\'') {
      quote = Quote::Single;
    } else if (c == '"') {
      quote = Quote::Double;
    } else if (c == '\\' && i < templateText.size()) {
      out += templateText[i++];  // an escaped character never starts a placeholder
    }
  }
  return out;
}

bool IsProgramName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

std::string ShellQuote(const std::string& argument) {
  if (argument.empty()) return "''";
  bool safe = true;
  for (unsigned char c : argument) {
    if (!(std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '/' || c == ':' || c == '=' || c == ',' ||
          c == '+' || c == '@' || c == '%')) {
      safe = false;
      break;
    }
  }
  if (safe) return argument;
  std::string out = "'";
  for (char c : argument) {
    // A single quote cannot stand inside '…', so it becomes '\'' (close, escaped quote, reopen):
    // it's turns into 'it'\''s'.
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

std::string ShellJoin(const std::vector<std::string>& arguments) {
  std::string out;
  for (const auto& a : arguments) {
    if (!out.empty()) out += ' ';
    out += ShellQuote(a);
  }
  return out;
}
