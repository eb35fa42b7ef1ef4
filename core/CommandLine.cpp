#include "core/CommandLine.h"

#include <cctype>

std::optional<std::vector<std::string>> SplitArguments(const std::string& text) {
  std::vector<std::string> out;
  std::string current;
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
      if (i + 1 < text.size()) current += text[++i];
    } else {
      current += c;
    }
  }
  if (inArgument) out.push_back(current);
  return out;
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
