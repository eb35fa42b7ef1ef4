#include "platform/SettingsStore.h"

#include "platform/DurableFile.h"
#include "platform/ErrorText.h"

#include <cerrno>
#include <charconv>
#include <set>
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

// The name a line of the group gives a value, as load() reads it; empty for
// comments, blank lines and lines without a name.
std::string_view NameOf(std::string_view line) {
  std::string_view t = Trim(line);
  if (t.empty() || t.front() == '#' || t.front() == ';') return {};
  size_t eq = t.find('=');
  return eq == std::string_view::npos ? std::string_view() : Trim(t.substr(0, eq));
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

IniSettingsStore::IniSettingsStore(std::string path, std::string group, FileSystem& files)
    : path_(std::move(path)), group_(std::move(group)), files_(files) {}

int IniSettingsStore::readFile(std::string* data) {
  data->clear();
  FileStat st;
  int err = files_.stat(path_, true, &st);
  if (err == ENOENT) return 0;
  // A folder or a device where the file belongs is no settings file.
  if (!err && !st.regular) err = st.directory ? EISDIR : EINVAL;
  if (!err) err = files_.readWhole(path_, data);
  return err;
}

std::optional<StoredGroup> IniSettingsStore::load() {
  std::string data;
  if (readFile(&data) || data.empty()) return std::nullopt;
  FileLines file = SplitLines(data);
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

Status IniSettingsStore::save(const std::vector<std::pair<std::string, SettingValue>>& values) {
  std::vector<std::string> ours;
  std::set<std::string, std::less<>> names;
  for (const auto& [name, value] : values) {
    if (!StorableName(name)) return Status::Failure("the name \"" + name + "\" would not read back", EINVAL);
    std::string line = name + '=';
    if (const auto* text = std::get_if<std::string>(&value)) {
      line += Quote(*text);
    } else {
      // to_chars, not a stream: a stream would group digits the locale's way.
      char digits[16];
      auto [end, ec] = std::to_chars(digits, digits + sizeof digits, std::get<int32_t>(value));
      (void)ec;
      line.append(digits, end);
    }
    ours.push_back(std::move(line));
    names.insert(name);
  }

  std::string old;
  if (int err = readFile(&old)) return Status::FromErrno("reading " + path_, err);
  FileLines file = SplitLines(old);
  std::vector<bool> inGroup = GroupLines(file.lines, group_);

  // The group's own lines from all its sections, without their headers and
  // the blank lines that end each section. Values another version of Norvale
  // (or the user) put there, comments and unreadable lines stay where they
  // are; our values are written together where the first of them stood, or
  // after the group's last line.
  std::vector<std::string> body;
  for (size_t i = 0; i < file.lines.size();) {
    if (!inGroup[i]) {
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < file.lines.size() && inGroup[end] && !ReadHeader(file.lines[end], false).isHeader) ++end;
    size_t last = end;
    while (last > i + 1 && Trim(file.lines[last - 1]).empty()) --last;
    for (size_t k = i + 1; k < last; ++k) body.push_back(file.lines[k]);
    i = end;
  }
  std::vector<std::string> lines;
  bool oursWritten = false;
  for (std::string& line : body) {
    std::string_view name = NameOf(line);
    if (name.empty() || !names.count(name)) {
      lines.push_back(std::move(line));
    } else if (!oursWritten) {
      lines.insert(lines.end(), ours.begin(), ours.end());
      oursWritten = true;
    }
  }
  if (!oursWritten) lines.insert(lines.end(), ours.begin(), ours.end());
  // Blank lines that stood before a line now gone would end the group, and
  // the next save would take them away: saving twice must change nothing.
  while (!lines.empty() && Trim(lines.back()).empty()) lines.pop_back();
  std::string block = "[" + group_ + "]\n";
  for (const std::string& line : lines) block += line + '\n';

  std::string out;
  out.reserve(old.size() + block.size() + 2);
  bool written = false;
  bool afterBlock = false;
  for (size_t i = 0; i < file.lines.size(); ++i) {
    if (inGroup[i]) {
      // A later section of the same group was read into the block, so it
      // goes; the group is written where it first stood.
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

  if (int err = files_.makeDirectories(FolderOfPath(path_)))
    return Status::FromErrno("making the folder of " + path_, err);
  // A file beside it, synced, renamed over it, the folder synced: a full
  // disk or a power cut leaves the old file or the new one, never an empty
  // or a half-written one.
  return ReplaceFileDurably(files_, path_, out);
}

}  // namespace platform
