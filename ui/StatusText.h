#pragma once

#include <string>

// A job's status as the user reads it. The list keeps the English status
// ("Queued", "Done (copied, no quality lost)", "Error: <reason>", "Stopped"),
// which the code compares; the window and the terminal show this instead.
// A reason without a translation is shown as it is.
std::string ShownStatus(const std::string& status);

// A row's status after a preview of its file failed: this, then the reason.
// The row's own status (queued, converted, failed) stays what it was.
inline constexpr char kPreviewFailedPrefix[] = "Preview failed: ";
// A row's status while a preview of its file is being made.
inline constexpr char kPreviewStatus[] = "Preview\u2026";

// The reason of a failed job ("Error: " taken off) as the user reads it.
std::string ShownReason(const std::string& reason);
