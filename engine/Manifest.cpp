#include "engine/Manifest.h"

#include "core/JsonLine.h"

#include <cerrno>

std::string ManifestLine(const ManifestEntry& e) {
  JsonLine line;
  line.text("source", e.source)
      .integer("source_size", e.sourceSize)
      .integer("source_ctime_s", e.sourceChangeSeconds)
      .integer("source_ctime_ns", e.sourceChangeNanoseconds)
      .text("exe", e.exe)
      .text("cmd", e.cmd)
      .text("ext", e.ext)
      .text("output", e.output)
      .integer("output_size", e.outputSize);
  if (e.outputSeconds)
    line.real("output_seconds", *e.outputSeconds);
  else
    line.null("output_seconds");
  return line.line();
}

std::optional<ManifestEntry> ParseManifestLine(std::string_view text) {
  auto fields = ParseJsonLine(text);
  if (!fields) return std::nullopt;
  ManifestEntry e;
  auto source = fields->text("source");
  auto sourceSize = fields->integer("source_size");
  auto seconds = fields->integer("source_ctime_s");
  auto nanoseconds = fields->integer("source_ctime_ns");
  auto exe = fields->text("exe");
  auto cmd = fields->text("cmd");
  auto ext = fields->text("ext");
  auto output = fields->text("output");
  auto outputSize = fields->integer("output_size");
  if (!source || !sourceSize || !seconds || !nanoseconds || !exe || !cmd || !ext || !output || !outputSize)
    return std::nullopt;
  // Only a plain name in the folder itself: a damaged or planted line must
  // not make another file pass for an output.
  if (output->empty() || *output == "." || *output == ".." || output->find('/') != std::string::npos)
    return std::nullopt;
  e.source = *source;
  e.sourceSize = *sourceSize;
  e.sourceChangeSeconds = *seconds;
  e.sourceChangeNanoseconds = *nanoseconds;
  e.exe = *exe;
  e.cmd = *cmd;
  e.ext = *ext;
  e.output = *output;
  e.outputSize = *outputSize;
  e.outputSeconds = fields->real("output_seconds");
  return e;
}

ManifestEntry ManifestKey(platform::FileSystem& files, const std::string& source, const std::string& exe,
                          const std::string& cmd, const std::string& ext) {
  ManifestEntry e;
  e.source = source;
  e.exe = exe;
  e.cmd = cmd;
  e.ext = ext;
  platform::FileStat st;
  if (files.stat(source, true, &st) == 0 && st.regular) {
    e.sourceSize = st.size;
    e.sourceChangeSeconds = st.id.changeSeconds;
    e.sourceChangeNanoseconds = st.id.changeNanoseconds;
  }
  return e;
}

std::string OutputManifests::Key(const ManifestEntry& e) {
  std::string key = e.source;
  for (const std::string* part : {&e.exe, &e.cmd, &e.ext}) {
    key += '\0';
    key += *part;
  }
  return key;
}

void OutputManifests::reload(platform::FileSystem& files, const std::string& folder, Folder& state) {
  const std::string path = folder + kManifestName;
  platform::FileStat st;
  if (files.stat(path, false, &st) != 0 || !st.regular) {
    state = Folder{};
    return;
  }
  // Unchanged since it was read (this run's own lines are added as they
  // are written).
  if (state.size == st.size && state.id.sameInode(st.id)) return;
  std::string content;
  state = Folder{};
  if (files.readWhole(path, &content) != 0) return;
  state.id = st.id;
  state.size = static_cast<int64_t>(content.size());
  state.endsInNewline = content.empty() || content.back() == '\n';
  size_t start = 0;
  // A last line without its newline is one being written, or cut short.
  for (size_t end; (end = content.find('\n', start)) != std::string::npos; start = end + 1) {
    auto entry = ParseManifestLine(std::string_view(content).substr(start, end - start));
    // The latest line for a source counts: it was converted again.
    if (entry) state.bySource[Key(*entry)] = std::move(*entry);
  }
}

std::optional<ManifestEntry> OutputManifests::findFinished(platform::FileSystem& files, const std::string& folder,
                                                           const ManifestEntry& key, bool* changed) {
  if (changed) *changed = false;
  if (key.sourceSize < 0) return std::nullopt;
  std::optional<ManifestEntry> found;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Folder& state = folders_[folder];
    reload(files, folder, state);
    auto it = state.bySource.find(Key(key));
    if (it == state.bySource.end()) return std::nullopt;
    found = it->second;
  }
  if (found->sourceSize != key.sourceSize || found->sourceChangeSeconds != key.sourceChangeSeconds ||
      found->sourceChangeNanoseconds != key.sourceChangeNanoseconds) {
    if (changed) *changed = true;
    return std::nullopt;
  }
  platform::FileStat out;
  if (files.stat(folder + found->output, false, &out) != 0 || !out.regular || out.size != found->outputSize)
    return std::nullopt;
  return found;
}

int OutputManifests::record(platform::FileSystem& files, const std::string& folder, const ManifestEntry& entry) {
  std::string line = ManifestLine(entry);
  int fd = -1;
  if (int e = files.openAppend(folder + kManifestName, 0644, &fd)) return e;
  platform::FileStat st;
  int e = files.statOpen(fd, &st);
  if (e == 0 && !st.regular) e = EINVAL;
  if (e == 0) {
    // After a line cut short (a run killed while writing it), on a line of
    // its own, so this one is not taken for the rest of that one.
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = folders_.find(folder);
    if (it != folders_.end() && it->second.id.sameInode(st.id) && it->second.size == st.size &&
        !it->second.endsInNewline)
      line.insert(line.begin(), '\n');
  }
  // One write for the whole line: appends of other runs land before or
  // after it, never inside.
  if (e == 0) e = files.write(fd, line.data(), line.size());
  if (e == 0) e = files.sync(fd);
  platform::FileStat after;
  bool known = e == 0 && files.statOpen(fd, &after) == 0;
  int closed = files.close(fd);
  if (e == 0) e = closed;
  if (e != 0 || !known) return e;
  // The line is in the record this run has read, unless someone else added
  // to the file too: the next lookup then reads it again.
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = folders_.find(folder);
  if (it != folders_.end() && it->second.id.sameInode(after.id) &&
      it->second.size + static_cast<int64_t>(line.size()) == after.size) {
    it->second.size = after.size;
    it->second.endsInNewline = true;
    it->second.bySource[Key(entry)] = entry;
  }
  return 0;
}
