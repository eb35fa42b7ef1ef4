#pragma once

// Key codes the dialog logic understands, independent of any toolkit. Letters
// are their upper-case characters 'A'..'Z' and digits '0'..'9' (as the old
// virtual-key codes were); the window layer maps its own key codes onto these.
namespace keys {

inline constexpr int Escape = 0x1B;
// Any key the logic has no name for (arrows, function keys …).
inline constexpr int Other = -1;

}  // namespace keys
