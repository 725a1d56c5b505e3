#pragma once
// The nelvo-sim commands that act as the user on the tray icon's menus.

namespace nelvo {

class CommandRegistry;
struct Platform;

//   tray choose COMMAND   the menu item with that command number is chosen
void addTrayCommands(CommandRegistry& commands, Platform& platform);

}  // namespace nelvo
