#pragma once

#include <functional>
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
  // Opens like open(), and tells onFailure why when xdg-open fails within
  // about two seconds (no program for this type of file, target not found).
  // onFailure runs on the thread of the application's event loop, after
  // this call has returned; a program that stays open is no failure. By
  // default nothing is waited for.
  virtual bool openReporting(const std::string& target, std::function<void(const std::string& reason)> onFailure) {
    (void)onFailure;
    return open(target);
  }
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

// What a failed xdg-open's exit status means, in the user's words.
std::string XdgOpenFailure(int exitStatus);

}  // namespace platform
