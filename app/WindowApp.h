#pragma once

#include <string>
#include <vector>

namespace platform {
class QtTranslations;
}

// Runs Norvale with its window. args are the file arguments; translations,
// already handed to Tr() by the caller, are given to Qt once its application
// exists. Returns the process's exit status.
int RunWindow(int argc, char** argv, const std::vector<std::string>& args, platform::QtTranslations& translations);
