#pragma once

#include <string>

namespace platform {

// Points HOME and the XDG folders (config, data, cache, state, runtime) at a new
// folder under the system's temporary folder, so a test or benchmark process
// never reads or writes the real user's settings, logs or videos. Call it
// first thing in main(). Returns the folder, or "" when it could not be made.
std::string UseTemporaryHome(const std::string& prefix);

}  // namespace platform
