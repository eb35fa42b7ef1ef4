#pragma once

#include <string>
#include <vector>

// Why a conversion failed, in words a user can act on. reason is the
// worker's reason (the converter's last message, or one of Norvale's own
// sentences); lines are the converter's last lines of output. A reason that
// names a known problem becomes a plain sentence ("Not a video file, or the
// file is damaged", "This ffmpeg has no encoder for H.265", "Permission
// denied: /path"); any other reason is given back as it is.
std::string PlainFailureReason(const std::string& reason, const std::vector<std::string>& lines);
