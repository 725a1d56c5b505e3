#pragma once
#include <cstdint>

namespace nelvo {

// The commands that make the stored mode follow a power profile the user
// picked on the desktop: posted as WM_COMMAND with the mode added.
inline constexpr int kDesktopModeCommandFirst = 0xE100;

// Registers them: each does what a click on the mode's button does.
void installDesktopModeCommands();

}  // namespace nelvo
