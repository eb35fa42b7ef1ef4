#pragma once

#include <string>
#include <vector>

// Runs Norvale without a window: the same start-up and logic, the choices of
// the command line applied through the option cascade, progress on the
// terminal. Returns the exit status (0 all done, 1 a file refused or failed,
// 2 usage error). args are the arguments after the program name.
int RunHeadless(int argc, char** argv, const std::vector<std::string>& args);
