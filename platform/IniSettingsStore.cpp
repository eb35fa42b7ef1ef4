#include "platform/SettingsStore.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>

namespace platform {
namespace {

std::string quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out + "\"";
}

// A value as written by quote() or a bare integer; nullopt for anything else
// (such lines are skipped like unknown ones).
std::optional<SettingValue> parseValue(const std::string& raw) {
  if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
    std::string out;
    for (size_t i = 1; i + 1 < raw.size(); ++i) {
      char c = raw[i];
      if (c == '\\' && i + 2 < raw.size()) {
        char e = raw[++i];
        out += e == 'n' ? '\n' : e == 'r' ? '\r' : e;
      } else {
        out += c;
      }
    }
    return out;
  }
  int32_t number = 0;
  auto [end, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), number);
  if (ec == std::errc() && end == raw.data() + raw.size() && !raw.empty()) return number;
  return std::nullopt;
}

std::string trimRight(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

}  // namespace

IniSettingsStore::IniSettingsStore(std::string path, std::string group)
    : path_(std::move(path)), group_(std::move(group)) {}

std::optional<SettingValues> IniSettingsStore::load() {
  std::ifstream in(path_, std::ios::binary);
  if (!in) return std::nullopt;
  SettingValues values;
  bool inGroup = false;
  bool sawGroup = false;
  std::string line;
  while (std::getline(in, line)) {
    line = trimRight(line);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      inGroup = line.substr(1, line.size() - 2) == group_;
      sawGroup = sawGroup || inGroup;
      continue;
    }
    if (!inGroup) continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (auto v = parseValue(line.substr(eq + 1))) values[line.substr(0, eq)] = *v;
  }
  if (!sawGroup) return std::nullopt;
  return values;
}

bool IniSettingsStore::save(const std::vector<std::pair<std::string, SettingValue>>& values) {
  // Keep every other group of the file as it stands.
  std::ostringstream others;
  {
    std::ifstream in(path_, std::ios::binary);
    bool inGroup = false;
    std::string line;
    while (in && std::getline(in, line)) {
      std::string t = trimRight(line);
      if (!t.empty() && t.front() == '[' && t.back() == ']') inGroup = t.substr(1, t.size() - 2) == group_;
      if (!inGroup) others << line << '\n';
    }
  }
  std::ostringstream out;
  out << '[' << group_ << "]\n";
  for (const auto& [name, value] : values) {
    out << name << '=';
    if (const auto* text = std::get_if<std::string>(&value))
      out << quote(*text);
    else
      out << std::get<int32_t>(value);
    out << '\n';
  }
  std::string rest = others.str();
  if (!rest.empty()) out << '\n' << rest;

  QFileInfo info(QFile::decodeName(path_.c_str()));
  if (!QDir().mkpath(info.absolutePath())) return false;
  // QSaveFile writes a temporary file beside the target and renames it over
  // the target on commit, so a crash leaves the old file or the new one.
  QSaveFile file(info.absoluteFilePath());
  if (!file.open(QIODevice::WriteOnly)) return false;
  std::string data = out.str();
  if (file.write(data.data(), static_cast<qint64>(data.size())) != static_cast<qint64>(data.size())) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace platform
