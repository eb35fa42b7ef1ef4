#include "platform/SharedNames.h"

#include <unistd.h>

namespace platform {

std::string PerUserObjectName(const std::string& base, const std::string& tag) {
  std::string name = "/" + base + "-" + std::to_string(::geteuid());
  if (!tag.empty()) name += "-" + tag;
  return name;
}

}  // namespace platform
