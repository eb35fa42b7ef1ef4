#pragma once

#include <string>

// The final status of a job that put its output in place. "Done" may carry a
// note in brackets ("Done (copied, no quality lost)"); every such row counts
// as converted.
inline constexpr const char* kCopiedStatus = "Done (copied, no quality lost)";

inline bool IsDoneStatus(const std::string& status) { return status == "Done" || status.rfind("Done (", 0) == 0; }
