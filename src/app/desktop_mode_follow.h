#pragma once
#include <cstdint>

namespace nelvo {

// The commands that make the stored mode follow a power profile the user
// picked on the desktop: posted as WM_COMMAND with the mode added.
inline constexpr int kDesktopModeCommandFirst = 0xE100;

// Makes `mode` (0..2) the stored and shown mode without handing its
// brightness and processor speed over: the user's pick on the desktop stands,
// once, and nothing sets the profile back. The mode's timeouts apply.
void followDesktopMode(int mode);

// Registers them: each calls followDesktopMode.
void installDesktopModeCommands();

}  // namespace nelvo
