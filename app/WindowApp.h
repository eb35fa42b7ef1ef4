#pragma once

#include <string>
#include <vector>

// Runs Norvale with its window. args are the file arguments. Returns the
// process's exit status.
int RunWindow(int argc, char** argv, const std::vector<std::string>& args);
