#include "core/FileKey.h"

#include <filesystem>
#include <system_error>

std::string SameFileKey(const std::string& path) {
  // Absolute first: weakly_canonical leaves a relative path whose first part
  // does not exist relative, so "a.avi" and "./a.avi" would differ.
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) return path;
  std::filesystem::path key = std::filesystem::weakly_canonical(absolute, ec);
  return ec ? path : key.string();
}
