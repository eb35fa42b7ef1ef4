/*
 * Keeps the process-wide MessageBoxes in an atomic pointer that starts at a built-in
 * implementation printing "caption: text" to standard error, which installing null restores.
 */
#include "platform/MessageBoxes.h"

#include <atomic>
#include <cstdio>

namespace platform {
namespace {

class StderrBoxes : public MessageBoxes {
 public:
  void show(BoxIcon, const std::string& caption, const std::string& text) override {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
  }
};

StderrBoxes stderrBoxes;
std::atomic<MessageBoxes*> current{&stderrBoxes};

}  // namespace

MessageBoxes& GetMessageBoxes() { return *current.load(std::memory_order_acquire); }

// The release store pairs with the acquire load in GetMessageBoxes, so a reader of the new pointer
// sees the installed object fully built.
void SetMessageBoxes(MessageBoxes* boxes) { current.store(boxes ? boxes : &stderrBoxes, std::memory_order_release); }

}  // namespace platform
