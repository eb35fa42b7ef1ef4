/*
 * Makes a fresh private folder under the temporary root for one job's pass logs, then empties and
 * removes it; create first drops any folder held before, so one object holds at most one folder.
 */
#include "engine/PassFolder.h"

#include "platform/DurableFile.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace {

std::string TemporaryRoot() {
  const char* tmp = std::getenv("TMPDIR");
  std::string root = tmp && *tmp == '/' ? tmp : "/tmp";
  // A root containing ':', ',' or '=' falls back to /tmp, so the log prefix built on it stays free
  // of them.
  if (root.find_first_of(":,=") != std::string::npos) root = "/tmp";
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

}  // namespace

bool PassFolder::create(std::string* error) {
  remove();
  const std::string root = TemporaryRoot();
  int e = EEXIST;
  // Only a name clash is retried, each time with a new random name, at most five times.
  for (int attempt = 0; attempt < 5 && e == EEXIST; ++attempt) {
    std::string candidate = root + "/norvale-passes-" + platform::UnguessableHex();
    e = files_.makePrivateDirectory(candidate);
    if (e == 0) path_ = candidate;
  }
  if (e != 0 && error) *error = root + ": " + std::error_code(e, std::generic_category()).message();
  return e == 0;
}

void PassFolder::remove() {
  if (path_.empty()) return;
  // Only what the encoder wrote is in it: nobody else can enter it.
  std::vector<std::string> names;
  if (files_.listDirectory(path_, &names) == 0)
    for (const std::string& name : names) files_.remove(path_ + "/" + name);
  files_.removeDirectory(path_);
  path_.clear();
}
