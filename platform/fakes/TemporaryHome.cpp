/*
 * Makes a private folder under the temporary folder with mkdtemp and points HOME and the XDG
 * variables inside it.
 */
#include "platform/fakes/TemporaryHome.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace platform {

std::string UseTemporaryHome(const std::string& prefix) {
  std::error_code ec;
  std::string base = std::filesystem::temp_directory_path(ec).string() + "/" + prefix + "-XXXXXX";
  // mkdtemp fills in XXXXXX in place, so base names the new folder; on failure no variable
  // changes.
  if (!mkdtemp(base.data())) return {};
  setenv("HOME", base.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (base + "/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (base + "/.local/share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (base + "/.cache").c_str(), 1);
  setenv("XDG_STATE_HOME", (base + "/.local/state").c_str(), 1);
  std::string runtime = base + "/runtime";
  mkdir(runtime.c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  unsetenv("XDG_VIDEOS_DIR");
  // The last argument 0 keeps a locale the caller already set.
  setenv("LC_ALL", "C.UTF-8", 0);
  return base;
}

}  // namespace platform
