#pragma once

#include <optional>
#include <string>

namespace platform {

enum class UserFolder {
  Desktop,
  Documents,
  Videos,
  Music,
  AppData,  // $XDG_DATA_HOME, default ~/.local/share
  Config,   // $XDG_CONFIG_HOME, default ~/.config
  Cache,    // $XDG_CACHE_HOME, default ~/.cache
};

// The folder's path without a trailing "/", as the XDG conventions give it
// (user-dirs.dirs for the user folders, with ~/Documents, ~/Videos … as
// fallbacks). nullopt when it cannot be determined (no home folder).
std::optional<std::string> GetUserFolder(UserFolder which);

// Creates a folder and every missing parent. True when it exists afterwards.
bool MakeFolders(const std::string& path);

}  // namespace platform
