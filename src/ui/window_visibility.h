#pragma once
// Showing the main window from the tray and hiding it again: the program keeps
// running in the notification area while the window is hidden.
#include "ui/tray_commands.h"

namespace nelvo {

// The tray menu's Show command.
inline constexpr int kShowCommand = static_cast<int>(kTrayShowCommand);

// The Show command: restores and shows the window, sets windowShown and
// brings it to the front.
void showMainWindow();
// The close button 1005 and the window menu's close: hides the window and
// clears windowShown. The window itself lives until the program ends.
void hideMainWindow();

// Hooks the Show command and the close button to the two above. Call once at
// start-up, before the window takes input.
void installWindowVisibilityHandlers();

}  // namespace nelvo
