#include "ui/SavedQueue.h"

#include "platform/DurableFile.h"
#include "platform/ErrorText.h"
#include "platform/SharedNames.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace {

const char kHeader1[] = "Norvale queue 1\n";
const char kHeader2[] = "Norvale queue 2\n";

// A slot per window beside another of the same scope; more would be a leak.
constexpr int kMaxSlots = 64;

// A compaction is due when the file is more than twice what it would be
// written as, and the difference is worth a rewrite: the bytes written stay
// a small multiple of the bytes the changes themselves take.
constexpr uint64_t kCompactSlack = 4096;

std::string AddRecord(const std::string& file) { return '+' + std::to_string(file.size()) + ' ' + file + '\n'; }

std::string RemoveRecord(uint64_t ordinal) { return '-' + std::to_string(ordinal) + '\n'; }

// Reads a decimal number of at most maxDigits digits at data[pos..];
// npos when there is none.
size_t ReadNumber(std::string_view data, size_t pos, size_t maxDigits, size_t* end) {
  size_t value = 0;
  size_t i = pos;
  while (i < data.size() && i - pos < maxDigits + 1 && data[i] >= '0' && data[i] <= '9')
    value = value * 10 + static_cast<size_t>(data[i++] - '0');
  if (i == pos || i - pos > maxDigits) return std::string_view::npos;
  *end = i;
  return value;
}

bool OnlyZeros(std::string_view rest) { return rest.find_first_not_of('\0') == std::string_view::npos; }

}  // namespace

std::string SavedQueuePath(const std::string& scope, int slot) {
  const char* state = std::getenv("XDG_STATE_HOME");
  std::string base;
  if (state && state[0] == '/') {
    base = state;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home ? home : "") + "/.local/state";
  }
  if (base.empty() || base.back() != '/') base += '/';
  std::string path = base + "Norvale/queue";
  if (!scope.empty()) path += "-" + scope;
  if (slot > 1) path += "-" + std::to_string(slot);
  return path;
}

std::string SavedQueueScope(const std::string& instanceTag) {
  std::string scope = platform::CurrentSessionId();
  if (!instanceTag.empty()) scope += "-" + instanceTag;
  return scope;
}

SavedQueueContents ReadSavedQueue(const std::string& path, platform::FileSystem& files) {
  SavedQueueContents result;
  std::string data;
  if (int err = files.readWhole(path, &data)) {
    if (err == ENOENT) return result;
    result.state = SavedQueueContents::State::Corrupt;
    result.problem = platform::ErrnoText("cannot read it", err);
    return result;
  }
  auto corrupt = [&](const std::string& problem) {
    result.state = SavedQueueContents::State::Corrupt;
    result.files.clear();
    result.problem = problem;
    return result;
  };
  std::string_view text = data;
  bool journal = text.starts_with(kHeader2);
  if (!journal && !text.starts_with(kHeader1)) return corrupt("no \"Norvale queue\" header");
  // Views into data, by their "+" record's number.
  std::vector<std::string_view> added;
  std::vector<bool> live;
  size_t liveCount = 0;
  size_t pos = sizeof kHeader1 - 1;
  // A last record that runs past the end is an append a power cut stopped
  // halfway (so is a tail the file system filled with zeros): the records
  // before it are whole, and only the new format appends. The loop ends
  // there (break); anything else out of shape is no saved queue.
  while (pos < text.size()) {
    size_t record = pos;
    auto bad = [&](const char* what) { return corrupt(std::string(what) + " at byte " + std::to_string(record)); };
    if (journal && OnlyZeros(text.substr(pos))) {
      break;
    }
    char kind = journal ? text[pos++] : '+';
    if (kind == '-') {
      size_t newline = text.find('\n', pos);
      if (newline == std::string_view::npos) {
        break;
      }
      size_t end = 0;
      size_t n = ReadNumber(text, pos, 19, &end);
      if (n == std::string_view::npos || end != newline) return bad("no number");
      if (n >= added.size() || !live[n]) return bad("a removal of no file");
      live[n] = false;
      --liveCount;
      pos = newline + 1;
      continue;
    }
    if (kind != '+') return bad("an unknown record");
    size_t end = 0;
    size_t length = ReadNumber(text, pos, 9, &end);
    if (length == std::string_view::npos || end >= text.size() || text[end] != ' ') {
      // Only digits up to the end: the length itself was cut.
      if (journal && text.find_first_not_of("0123456789", pos) == std::string_view::npos) {
        break;
      }
      return bad("no length");
    }
    if (length == 0) return bad("an empty path");
    size_t start = end + 1;
    if (length >= text.size() - start) {
      if (journal) {
        break;
      }
      return bad("a path cut short");
    }
    if (text[start + length] != '\n') return bad("a path cut short");
    added.push_back(text.substr(start, length));
    live.push_back(true);
    ++liveCount;
    pos = start + length + 1;
  }
  result.state = SavedQueueContents::State::Read;
  result.count = liveCount;
  if (liveCount > kMaxRestoredFiles) {
    result.state = SavedQueueContents::State::TooLarge;
    return result;
  }
  result.files.reserve(liveCount);
  for (size_t i = 0; i < added.size(); ++i)
    if (live[i]) result.files.emplace_back(added[i]);
  return result;
}

SavedQueueFile::SavedQueueFile(std::string path, platform::FileSystem& files) : path_(std::move(path)), files_(files) {}

SavedQueueFile::~SavedQueueFile() {
  closeLog();
  if (lockFd_ >= 0) files_.close(lockFd_);
}

std::unique_ptr<SavedQueueFile> SavedQueueFile::Claim(const std::string& scope, std::string* error,
                                                      platform::FileSystem& files) {
  std::string folder = platform::FolderOfPath(SavedQueuePath(scope));
  if (int err = files.makeDirectories(folder)) {
    if (error) *error = platform::ErrnoText("cannot make " + folder, err);
    return nullptr;
  }
  int lastError = 0;
  for (int slot = 1; slot <= kMaxSlots; ++slot) {
    std::string path = SavedQueuePath(scope, slot);
    std::string lockPath = path + ".lock";
    int fd = -1;
    // The lock file stays: removing it would let two windows lock two
    // different files of one name.
    int err = files.openExisting(lockPath, &fd);
    if (err == ENOENT) {
      err = files.createExclusive(lockPath, 0600, &fd);
      if (err == EEXIST) err = files.openExisting(lockPath, &fd);
    }
    if (err) {
      lastError = err;
      continue;
    }
    err = files.lock(fd, false);
    if (err == 0) {
      auto claimed = std::make_unique<SavedQueueFile>(path, files);
      claimed->lockFd_ = fd;
      return claimed;
    }
    files.close(fd);
    if (err != EWOULDBLOCK) lastError = err;
  }
  if (error)
    *error = lastError ? platform::ErrnoText("cannot lock a saved queue in " + folder, lastError)
                       : "every saved queue in " + folder + " is held by another window";
  return nullptr;
}

void SavedQueueFile::closeLog() {
  if (logFd_ >= 0) files_.close(logFd_);
  logFd_ = -1;
}

platform::Status SavedQueueFile::rewrite(const std::vector<std::string>& queue) {
  closeLog();
  entries_.clear();
  std::string data = kHeader2;
  for (const std::string& file : queue) data += AddRecord(file);
  if (int err = files_.makeDirectories(platform::FolderOfPath(path_)))
    return platform::Status::FromErrno("making the folder of " + path_, err);
  if (platform::Status written = platform::ReplaceFileDurably(files_, path_, data, &logFd_); !written.ok())
    return written;
  entries_.reserve(queue.size());
  for (size_t i = 0; i < queue.size(); ++i) entries_.push_back({queue[i], i});
  nextOrdinal_ = queue.size();
  fileBytes_ = liveBytes_ = data.size();
  return platform::Status::Ok();
}

platform::Status SavedQueueFile::write(const std::vector<std::string>& queue) {
  if (queue.empty()) {
    closeLog();
    entries_.clear();
    int err = files_.remove(path_);
    if (err && err != ENOENT) return platform::Status::FromErrno("removing " + path_, err);
    // Else a power cut could bring back files converted since.
    if (!err && (err = files_.syncDirectory(platform::FolderOfPath(path_))))
      return platform::Status::FromErrno("syncing the folder of " + path_, err);
    return platform::Status::Ok();
  }
  if (logFd_ < 0) return rewrite(queue);

  // The files written before that are still queued, in the same order, at
  // the start of the queue; the others left. The files after them join at
  // the end. A file queued again in the middle counts as the rest of the
  // queue leaving and joining again, which the compaction rule below turns
  // into a whole write when that costs less.
  std::vector<bool> kept(entries_.size(), false);
  size_t nextPlace = 0;  // queue[nextPlace] is the next one to find
  for (size_t e = 0; e < entries_.size() && nextPlace < queue.size();) {
    size_t found = e;
    while (found < entries_.size() && entries_[found].file != queue[nextPlace]) ++found;
    if (found == entries_.size()) break;
    kept[found] = true;
    ++nextPlace;
    e = found + 1;
  }
  std::string append;
  std::vector<Entry> entries;
  entries.reserve(queue.size());
  uint64_t liveBytes = sizeof kHeader2 - 1;
  for (size_t e = 0; e < entries_.size(); ++e) {
    if (!kept[e]) {
      append += RemoveRecord(entries_[e].ordinal);
      continue;
    }
    liveBytes += AddRecord(entries_[e].file).size();
    entries.push_back(std::move(entries_[e]));
  }
  uint64_t ordinal = nextOrdinal_;
  for (size_t i = nextPlace; i < queue.size(); ++i) {
    std::string record = AddRecord(queue[i]);
    append += record;
    liveBytes += record.size();
    entries.push_back({queue[i], ordinal++});
  }
  if (append.empty()) {
    entries_ = std::move(entries);
    return platform::Status::Ok();
  }
  if (fileBytes_ + append.size() > 2 * liveBytes + kCompactSlack) return rewrite(queue);
  const char* step = "appending to ";
  int err = files_.write(logFd_, append.data(), append.size());
  if (!err && (err = files_.sync(logFd_))) step = "syncing ";
  if (err) {
    // Part of the records may be in the file: only a whole write is sure of
    // what it holds now.
    closeLog();
    return platform::Status::FromErrno(step + path_, err);
  }
  entries_ = std::move(entries);
  nextOrdinal_ = ordinal;
  fileBytes_ += append.size();
  liveBytes_ = liveBytes;
  return platform::Status::Ok();
}

std::string SavedQueueFile::setAside(const std::string& suffix, std::string* error) {
  closeLog();
  entries_.clear();
  int err = EEXIST;
  std::string target;
  for (int n = 1; n <= 100 && err == EEXIST; ++n) {
    target = path_ + "." + suffix + (n > 1 ? "-" + std::to_string(n) : "");
    err = files_.renameNoReplace(path_, target);
  }
  if (!err) err = files_.syncDirectory(platform::FolderOfPath(path_));
  if (err) {
    if (error) *error = platform::ErrnoText("cannot move " + path_ + " aside", err);
    return {};
  }
  return target;
}

platform::Status WriteSavedQueue(const std::string& path, const std::vector<std::string>& files) {
  return SavedQueueFile(path).write(files);
}
