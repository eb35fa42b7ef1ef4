#pragma once

#include <string>

namespace platform {

// The name of a per-user shared object: "/<base>-<uid>", or
// "/<base>-<uid>-<tag>" when a tag is given. The user id keeps two users'
// objects apart; a tag lets tests and side-by-side runs keep to themselves.
std::string PerUserObjectName(const std::string& base, const std::string& tag);

}  // namespace platform
