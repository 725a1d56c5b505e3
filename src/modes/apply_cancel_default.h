#pragma once
// The settings panel's three command buttons: Apply stores the device check
// boxes for the stored mode and hands the sliders to the plug-in, Cancel
// clears the device check boxes, Default restores the factory settings of all
// five modes and makes Normal current. All run on the window's thread.
#include "ui/tray_commands.h"

namespace nelvo {

// Menu commands that run Default: the full tray menu's and the simple one's.
inline constexpr int kDefaultCommandFullMenu = static_cast<int>(kTrayDefaultCommand);
inline constexpr int kDefaultCommandSimpleMenu = static_cast<int>(kSimpleDefaultCommand);

// Button 1050. Does nothing on a simple-series machine.
void applyPanel();
// Button 1051.
void cancelDeviceChecks();
// Button 1052 and the tray's Default commands.
void restoreDefaults();

// Hooks the three buttons and the two Default commands to the operations above.
void installCommitHandlers();

}  // namespace nelvo
