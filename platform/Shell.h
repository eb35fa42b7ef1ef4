#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The desktop's shell: opening folders and web pages with the user's default
// application, and asking which application handles a file type.
class Shell {
 public:
  virtual ~Shell() = default;
  // Opens a folder, file or web address (xdg-open); does not wait for it.
  virtual bool open(const std::string& target) = 0;
  // The desktop file name of the default application for a MIME type
  // ("vlc.desktop"), empty when none is set; nullopt when the question could
  // not be asked at all.
  virtual std::optional<std::string> defaultApplication(const std::string& mimeType) = 0;
};

Shell& GetShell();
void SetShell(Shell* shell);

// Starts a program without waiting for it and without keeping it as a child
// (it is handed to init). No shell is involved. False when it cannot start.
bool SpawnDetached(const std::vector<std::string>& argv);

}  // namespace platform
