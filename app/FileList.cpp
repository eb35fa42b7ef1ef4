/*
 * Reads lists of file names and picks one machine's share of them. ReadFileList reads a whole list
 * file or standard input through ReadAll. In line mode it refuses text that holds a zero byte,
 * then hands the text to SplitFileList. ParseShard checks a "K/N" text with Number. TakeShard
 * gives each distinct file, keyed by SameFileKey, a position in first-seen order, and keeps the
 * files whose position modulo the count equals the index.
 */
#include "app/FileList.h"

#include "core/FileKey.h"
#include "core/Translate.h"
#include "platform/ErrorText.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <unordered_map>

std::vector<std::string> SplitFileList(std::string_view text, bool nulSeparated) {
  const char end = nulSeparated ? '\0' : '\n';
  std::vector<std::string> names;
  size_t start = 0;
  // Each pass takes one name and moves past its terminator. Tracing "a\n\nb": the first pass takes
  // "a", the second finds an empty name at 2 and skips it, and the third finds no terminator and
  // takes "b" up to the end.
  while (start < text.size()) {
    size_t stop = text.find(end, start);
    if (stop == std::string_view::npos) stop = text.size();
    std::string_view name = text.substr(start, stop - start);
    // Only one "\r" is dropped, so "x\r\r" becomes "x\r". Zero-byte names keep every byte.
    if (!nulSeparated && !name.empty() && name.back() == '\r') name.remove_suffix(1);
    if (!name.empty()) names.emplace_back(name);
    start = stop + 1;
  }
  return names;
}

namespace {

// The whole content of an open descriptor; false with errno set on failure.
bool ReadAll(int fd, std::string& out) {
  char buffer[65536];
  for (;;) {
    // The loop reads until read returns 0 at end of input. A read cut short by a signal (EINTR) is
    // retried rather than treated as an error.
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    out.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace

std::optional<std::vector<std::string>> ReadFileList(const std::string& path, bool nulSeparated, std::string* error) {
  const bool standardInput = path == "-";
  const std::string name = standardInput ? Tr("FileList", "standard input") : path;
  int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = platform::ErrnoText(Arg(Tr("FileList", "cannot open the file list %1"), {name}), errno);
    return std::nullopt;
  }
  std::string text;
  bool ok = ReadAll(fd, text);
  // errno is saved before close, which may change it, so the read error is the one reported.
  int readErrno = errno;
  // Standard input is not opened here, so it is left open.
  if (!standardInput) ::close(fd);
  if (!ok) {
    if (error) *error = platform::ErrnoText(Arg(Tr("FileList", "cannot read the file list %1"), {name}), readErrno);
    return std::nullopt;
  }
  // No path holds a zero byte, and a name cut at one would be another file.
  if (!nulSeparated && text.find('\0') != std::string::npos) {
    if (error)
      *error = Arg(Tr("FileList", "the file list %1 holds zero bytes; add --null for a list written by find -print0"),
                   {name});
    return std::nullopt;
  }
  return SplitFileList(text, nulSeparated);
}

namespace {

// A plain decimal number: digits only, no sign, no blanks.
std::optional<int> Number(std::string_view text) {
  // The digit check rejects signs and blanks, which from_chars alone would partly accept; for
  // example, "-1" would parse as a negative int.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  int n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // A number too big for int fails here with result_out_of_range, so "99999999999/2" is refused.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

}  // namespace

std::optional<Shard> ParseShard(std::string_view text, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<Shard> {
    if (error) *error = Arg(Tr("FileList", "--shard takes K/N, %1, not '%2'"), {why, text});
    return std::nullopt;
  };
  size_t slash = text.find('/');
  if (slash == std::string_view::npos) return fail(Tr("FileList", "two numbers with a slash between them"));
  std::optional<int> index = Number(text.substr(0, slash));
  std::optional<int> count = Number(text.substr(slash + 1));
  if (!index || !count) return fail(Tr("FileList", "two numbers with a slash between them"));
  if (*count < 1) return fail(Tr("FileList", "N at least 1"));
  // For example, "3/3" fails here, while "0/1" keeps every file.
  if (*index >= *count) return fail(Tr("FileList", "K from 0 to N-1"));
  return Shard{*index, *count};
}

std::vector<std::string> TakeShard(const std::vector<std::string>& files, Shard shard) {
  // Each file's position in the list with its later spellings folded away.
  std::unordered_map<std::string, size_t> positions;
  std::vector<std::string> taken;
  for (const std::string& file : files) {
    // The position argument is evaluated before the insertion, so new keys get 0, 1, 2 and so on.
    // try_emplace keeps an existing key's earlier position. Tracing a, b, a' (the same file as a),
    // c with 1/2: the positions are 0, 1, 0, 2, so only b is taken. Shard 0/2 takes a, a' and c.
    auto [at, first] = positions.try_emplace(SameFileKey(file), positions.size());
    if (at->second % static_cast<size_t>(shard.count) == static_cast<size_t>(shard.index)) taken.push_back(file);
  }
  return taken;
}
