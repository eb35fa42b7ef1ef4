#include "platform/DurableFile.h"

#include "platform/ErrorText.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>

namespace platform {
std::string UnguessableHex() {
  unsigned char bytes[8] = {};
  size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  char text[sizeof bytes * 2 + 1];
  for (size_t i = 0; i < sizeof bytes; ++i) std::snprintf(text + 2 * i, 3, "%02x", bytes[i]);
  return text;
}

std::string FolderOfPath(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

Status CreateSyncedFile(FileSystem& files, const std::string& path, const std::function<std::string()>& nameFor,
                        unsigned mode, const std::string& data, std::string* temporary, int* keepOpen) {
  int fd = -1;
  int err = EEXIST;
  // A clash with a name already there is a planted file or a 1 in 2^64
  // coincidence: another name, a few times.
  for (int attempt = 0; attempt < 8 && err == EEXIST; ++attempt) {
    *temporary = nameFor();
    err = files.createExclusive(*temporary, mode, &fd);
  }
  if (err) return Status::FromErrno("creating a file beside " + path, err);
  auto abandon = [&](const std::string& step, int e) {
    files.close(fd);
    files.remove(*temporary);
    return Status::FromErrno(step + " " + path, e);
  };
  if ((err = files.write(fd, data.data(), data.size()))) return abandon("writing", err);
  if ((err = files.sync(fd))) return abandon("syncing", err);
  if (keepOpen) {
    *keepOpen = fd;
    return Status::Ok();
  }
  // A failed close can be the first word of a failed write (NFS, quotas).
  if ((err = files.close(fd))) {
    files.remove(*temporary);
    return Status::FromErrno("closing " + path, err);
  }
  return Status::Ok();
}

Status ReplaceFileDurably(FileSystem& files, const std::string& path, const std::string& data, int* keepOpen) {
  std::string folder = FolderOfPath(path);
  size_t slash = path.rfind('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temporary;
  int fd = -1;
  Status created = CreateSyncedFile(
      files, path, [&] { return folder + "/." + base + "." + UnguessableHex() + ".tmp"; }, 0600, data, &temporary,
      keepOpen ? &fd : nullptr);
  if (!created.ok()) return created;
  if (int err = files.rename(temporary, path)) {
    if (keepOpen) files.close(fd);
    files.remove(temporary);
    return Status::FromErrno("putting " + path + " in place", err);
  }
  // The new file is in place; until the folder is synced a power cut may
  // still bring the old one back, which the caller must hear of.
  if (int err = files.syncDirectory(folder)) {
    if (keepOpen) files.close(fd);
    return Status::FromErrno("syncing the folder of " + path, err);
  }
  if (keepOpen) *keepOpen = fd;
  return Status::Ok();
}

}  // namespace platform
