#pragma once

#include "platform/MessageBoxes.h"

// Message boxes as modal Qt dialogs over the active window.
class QtMessageBoxes : public platform::MessageBoxes {
 public:
  void show(platform::BoxIcon icon, const std::string& caption, const std::string& text) override;
};
