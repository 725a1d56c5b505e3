#pragma once
// The settings panel's three command buttons: Apply stores the device check
// boxes for the stored mode and hands the sliders to the plug-in, Cancel
// clears the device check boxes, Default restores the factory settings of all
// five modes and makes Normal current. All run on the window's thread.

namespace nelvo {

// Menu commands that run Default: the full tray menu's and the simple one's.
inline constexpr int kDefaultCommandFullMenu = 32784;
inline constexpr int kDefaultCommandSimpleMenu = 32794;

// Button 1050. Does nothing on a simple-series machine.
void applyPanel();
// Button 1051.
void cancelDeviceChecks();
// Button 1052 and the tray's Default commands.
void restoreDefaults();

// Hooks the three buttons and the two Default commands to the operations above.
void installCommitHandlers();

}  // namespace nelvo
