#pragma once
// The two tray menus: the full series' menu of the stored power mode and the
// simple series' owner-drawn menu of the device switch-off features. A chosen
// item reaches the main window as WM_COMMAND with its command.
#include <cstdint>
#include <vector>

#include "platform/ports/popup_menu.h"
#include "ui/tray_commands.h"

namespace nelvo {

// The simple menu's items: 130 pixels wide (plus the tray-menu extra width)
// by 22, with the ticked (166) or unticked (168) icon.
inline constexpr int kSimpleItemWidth = 130;
inline constexpr int kSimpleItemHeight = 22;
inline constexpr int kTickedIcon = 166;
inline constexpr int kUntickedIcon = 168;

// Exit (the default item), Show, About, the five modes and Default, with the
// language texts and the check mark on the stored mode.
std::vector<MenuItem> fullTrayMenu();
// Default, each offered device feature (supported, its stored choice 1 or 3)
// in command order, Exit and About. Every offered feature is listed.
std::vector<MenuItem> simpleTrayMenu();

// Show the menu at the pointer and hand the chosen command to the window
// (window thread). The full menu holds trayMenuOpen while it is open.
void showFullTrayMenu();
void showSimpleTrayMenu();

// The menu open now, or the last one shown.
struct TrayMenuRecord {
    std::vector<MenuItem> items;
    bool open = false;
};
TrayMenuRecord lastTrayMenu();

}  // namespace nelvo
