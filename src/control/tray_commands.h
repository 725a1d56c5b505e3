#pragma once
// The nelvo-sim commands that act as the user on the tray icon, its menus and
// the about box.

namespace nelvo {

class CommandRegistry;
class SimPopupMenu;
struct Platform;

//   tray tooltip          the icon's tooltip, one line per line
//   tray hover            the pointer rests on the icon (the tooltip follows)
//   tray click left|right a click on the icon; a menu it opens stays open
//   tray menu             the open or last menu: "open=1|0", then its items
//   tray choose COMMAND   the open menu's item with that command is chosen;
//                         with no menu open, the command goes to the window
//   tray dismiss          the open menu closes without a choice
//   about                 "open=1|0" and "line=" the about box's version line
//   about close           the open about box closes as its OK does
// `menu` is the simulated desktop's menu, or null when the menus are the
// desktop's own (they are then chosen with the mouse).
void addTrayCommands(CommandRegistry& commands, Platform& platform, SimPopupMenu* menu);

}  // namespace nelvo
