#pragma once

#include <string>

// One text for one file however its path was written ("clips/../clips/a.avi",
// "./a.avi", a link to it): the path made absolute with every link and "."
// or ".." resolved as far as the path exists. A path that cannot be resolved
// is its own key. The window's queue and the headless run's shards tell
// duplicates apart by it, so both agree on what "the same file" is.
std::string SameFileKey(const std::string& path);
