#include "ui/SavedQueue.h"

#include "platform/ErrorText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

const char kHeader[] = "Norvale queue 1\n";

// Makes every missing folder of path (not the last part).
void MakeParentFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    ::mkdir(path.substr(0, slash).c_str(), 0700);
}

bool WriteAll(int fd, const std::string& data) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string SavedQueuePath() {
  const char* state = std::getenv("XDG_STATE_HOME");
  std::string base;
  if (state && state[0] == '/') {
    base = state;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home ? home : "") + "/.local/state";
  }
  if (base.empty() || base.back() != '/') base += '/';
  return base + "Norvale/queue";
}

bool WriteSavedQueue(const std::string& path, const std::vector<std::string>& files, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = platform::ErrnoText(what + " " + path, errno);
    return false;
  };
  if (files.empty()) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return fail("Could not remove");
    return true;
  }
  std::string data = kHeader;
  for (const std::string& file : files) data += std::to_string(file.size()) + ' ' + file + '\n';
  MakeParentFolders(path);
  std::string temporary = path + ".XXXXXX";
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return fail("Could not create a file beside");
  bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
  // A failed close can be the first word of a failed write (NFS, quotas).
  ok = ::close(fd) == 0 && ok;
  int savedErrno = errno;
  if (ok && ::rename(temporary.c_str(), path.c_str()) == 0) return true;
  if (ok) savedErrno = errno;
  ::unlink(temporary.c_str());
  errno = savedErrno;
  return fail("Could not write");
}

SavedQueueContents ReadSavedQueue(const std::string& path) {
  SavedQueueContents result;
  std::ifstream in(path, std::ios::binary);
  if (!in) return result;
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto corrupt = [&](const std::string& problem) {
    result.state = SavedQueueContents::State::Corrupt;
    result.files.clear();
    result.problem = problem;
    return result;
  };
  const size_t headerSize = sizeof kHeader - 1;
  if (data.compare(0, headerSize, kHeader) != 0) return corrupt("no \"Norvale queue 1\" header");
  size_t pos = headerSize;
  while (pos < data.size()) {
    size_t space = data.find(' ', pos);
    if (space == std::string::npos || space == pos || space - pos > 9)
      return corrupt("no length at byte " + std::to_string(pos));
    size_t length = 0;
    for (size_t i = pos; i < space; ++i) {
      if (data[i] < '0' || data[i] > '9') return corrupt("no length at byte " + std::to_string(pos));
      length = length * 10 + static_cast<size_t>(data[i] - '0');
    }
    size_t start = space + 1;
    if (length == 0 || length > data.size() - start || start + length >= data.size() || data[start + length] != '\n')
      return corrupt("a path cut short at byte " + std::to_string(pos));
    result.files.push_back(data.substr(start, length));
    pos = start + length + 1;
  }
  result.state = SavedQueueContents::State::Read;
  return result;
}
