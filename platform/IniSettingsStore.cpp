#include "platform/SettingsStore.h"

#include "platform/ErrorText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>

namespace platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The file's lines without their "\n" (a "\r" before it stays in the line, so
// lines written back are what they were). The flag tells whether the last
// line had a line end.
struct FileLines {
  std::vector<std::string> lines;
  bool lastLineEnded = true;
};

FileLines SplitLines(const std::string& data) {
  FileLines out;
  size_t start = 0;
  while (start < data.size()) {
    size_t end = data.find('\n', start);
    if (end == std::string::npos) {
      out.lines.emplace_back(data, start);
      out.lastLineEnded = false;
      break;
    }
    out.lines.emplace_back(data, start, end - start);
    start = end + 1;
  }
  return out;
}

// What a line is, for deciding which group it belongs to. A UTF-8 byte order
// mark (some editors write one) does not hide the first header.
struct Header {
  bool isHeader = false;
  std::string_view name;  // the text between the brackets; empty when broken
  bool broken = false;
};

Header ReadHeader(std::string_view line, bool first) {
  if (first && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
  std::string_view t = Trim(line);
  Header h;
  if (t.empty() || t.front() != '[') return h;
  h.isHeader = true;
  if (t.size() >= 2 && t.back() == ']')
    h.name = t.substr(1, t.size() - 2);
  else
    h.broken = true;
  return h;
}

// Tells for each line whether it is in the group's own sections (header
// included).
std::vector<bool> GroupLines(const std::vector<std::string>& lines, const std::string& group) {
  std::vector<bool> inGroup(lines.size(), false);
  bool in = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    Header h = ReadHeader(lines[i], i == 0);
    if (h.isHeader) in = !h.broken && h.name == group;
    inGroup[i] = in;
  }
  return inGroup;
}

// The text of a quoted value, from its opening quote to a closing quote that
// must end the value; nullopt when it does not.
std::optional<std::string> Unquote(std::string_view raw) {
  std::string out;
  for (size_t i = 1; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '"') {
      if (i + 1 != raw.size()) return std::nullopt;
      return out;
    }
    if (c == '\\') {
      if (++i == raw.size()) return std::nullopt;
      switch (char e = raw[i]) {
        case '\\':
        case '"':
          out += e;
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
        default:
          out += '\\';
          out += e;
      }
      continue;
    }
    out += c;
  }
  return std::nullopt;
}

std::string Quote(const std::string& text) {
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

// A name a later load reads back as the same name, in the group.
bool StorableName(const std::string& name) {
  if (name.empty() || Trim(name) != name) return false;
  if (name.front() == '[' || name.front() == '#' || name.front() == ';') return false;
  return name.find_first_of("=\n") == std::string::npos;
}

// The whole file; an empty text when there is none. nullopt when it exists
// but cannot be read (a save must not then replace what it could not keep).
std::optional<std::string> ReadWholeFile(const std::string& path, bool& exists) {
  exists = false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::string();
    return std::nullopt;
  }
  exists = true;
  std::string data;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  // A folder or a device where the file belongs is no settings file.
  if (ok && !S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ok = false;
  }
  char buffer[65536];
  while (ok) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    data.append(buffer, static_cast<size_t>(n));
  }
  // The caller reports errno: the reason of the failure, not close's.
  int failure = errno;
  ::close(fd);
  errno = failure;
  if (!ok) return std::nullopt;
  return data;
}

}  // namespace

std::optional<int32_t> StoredValue::number() const {
  if (quoted || text.empty()) return std::nullopt;
  int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [stop, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || stop != end) return std::nullopt;
  return value;
}

IniSettingsStore::IniSettingsStore(std::string path, std::string group)
    : path_(std::move(path)), group_(std::move(group)) {}

std::optional<StoredGroup> IniSettingsStore::load() {
  bool exists = false;
  std::optional<std::string> data = ReadWholeFile(path_, exists);
  if (!data || !exists) return std::nullopt;
  FileLines file = SplitLines(*data);
  std::vector<bool> inGroup = GroupLines(file.lines, group_);
  StoredGroup group;
  bool sawGroup = false;
  for (size_t i = 0; i < file.lines.size(); ++i) {
    if (!inGroup[i]) continue;
    const std::string& line = file.lines[i];
    if (ReadHeader(line, i == 0).isHeader) {
      sawGroup = true;
      continue;
    }
    std::string_view t = Trim(line);
    if (t.empty() || t.front() == '#' || t.front() == ';') continue;
    size_t eq = t.find('=');
    std::string_view name = eq == std::string_view::npos ? std::string_view() : Trim(t.substr(0, eq));
    if (name.empty()) {
      group.unreadable.push_back(line);
      continue;
    }
    std::string_view raw = Trim(t.substr(eq + 1));
    StoredValue value;
    if (!raw.empty() && raw.front() == '"') {
      std::optional<std::string> text = Unquote(raw);
      if (!text) {
        group.unreadable.push_back(line);
        continue;
      }
      value.text = std::move(*text);
      value.quoted = true;
    } else {
      value.text = raw;
    }
    group.values[std::string(name)] = std::move(value);
  }
  if (!sawGroup) return std::nullopt;
  return group;
}

bool IniSettingsStore::save(const std::vector<std::pair<std::string, SettingValue>>& values) {
  lastError_.clear();
  auto failed = [&](const std::string& why) {
    lastError_ = why;
    return false;
  };
  std::string block = "[" + group_ + "]\n";
  for (const auto& [name, value] : values) {
    if (!StorableName(name)) return failed("the name \"" + name + "\" would not read back");
    block += name;
    block += '=';
    if (const auto* text = std::get_if<std::string>(&value)) {
      block += Quote(*text);
    } else {
      // to_chars, not a stream: a stream would group digits the locale's way.
      char digits[16];
      auto [end, ec] = std::to_chars(digits, digits + sizeof digits, std::get<int32_t>(value));
      (void)ec;
      block.append(digits, end);
    }
    block += '\n';
  }

  bool exists = false;
  std::optional<std::string> old = ReadWholeFile(path_, exists);
  if (!old) return failed(ErrnoText("cannot read " + path_, errno));
  FileLines file = SplitLines(*old);
  std::vector<bool> inGroup = GroupLines(file.lines, group_);

  std::string out;
  out.reserve(old->size() + block.size() + 2);
  bool written = false;
  bool afterBlock = false;
  for (size_t i = 0; i < file.lines.size(); ++i) {
    if (inGroup[i]) {
      // A later section of the same group was read into the values, so it
      // goes; the values are written where the group first stood.
      afterBlock = afterBlock || !written;
      if (!written) out += block;
      written = true;
      continue;
    }
    // The blank line that parts the group from the next section is part of
    // the group, so saving again does not add another.
    if (afterBlock) out += '\n';
    afterBlock = false;
    out += file.lines[i];
    if (i + 1 < file.lines.size() || file.lastLineEnded) out += '\n';
  }
  if (!written) {
    if (!out.empty() && out.back() != '\n') out += '\n';
    bool lastLineBlank = out == "\n" || out.ends_with("\n\n");
    if (!out.empty() && !lastLineBlank) out += '\n';
    out += block;
  }

  QFileInfo info(QFile::decodeName(path_.c_str()));
  if (!QDir().mkpath(info.absolutePath())) return failed("cannot make the folder " + info.absolutePath().toStdString());
  // QSaveFile writes a temporary file beside the target and renames it over
  // the target on commit, so a crash leaves the old file or the new one.
  QSaveFile saved(info.absoluteFilePath());
  auto qtFailed = [&](const char* step) {
    return failed(std::string(step) + " " + path_ + ": " + saved.errorString().toStdString());
  };
  if (!saved.open(QIODevice::WriteOnly)) return qtFailed("cannot write");
  if (saved.write(out.data(), static_cast<qint64>(out.size())) != static_cast<qint64>(out.size())) {
    std::string why = saved.errorString().toStdString();
    saved.cancelWriting();
    return failed("cannot write " + path_ + ": " + why);
  }
  if (!saved.commit()) return qtFailed("cannot put in place");
  return true;
}

}  // namespace platform
