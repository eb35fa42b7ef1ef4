#pragma once

#include <string>

namespace platform {

enum class BoxIcon { Information, Warning, Error };

// Modal message boxes. The window shows real dialogs, the headless mode writes
// to standard error, tests record. Called on the user-interface thread only;
// show() returns when the user has closed the box.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  virtual void show(BoxIcon icon, const std::string& caption, const std::string& text) = 0;
};

// The boxes in use: standard error unless another implementation was installed.
MessageBoxes& GetMessageBoxes();
// Installs an implementation (nullptr restores standard error).
void SetMessageBoxes(MessageBoxes* boxes);

}  // namespace platform
