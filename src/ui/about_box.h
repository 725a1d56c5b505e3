#pragma once
// The about box, opened from the About command of either tray menu: the
// version line it shows and the modal run through the AboutBox port.
#include <cstddef>
#include <string>

#include "ui/tray_commands.h"

namespace nelvo {

// About in the full tray menu and in the simple one.
inline constexpr int kAboutCommandFullMenu = static_cast<int>(kTrayAboutCommand);
inline constexpr int kAboutCommandSimpleMenu = static_cast<int>(kSimpleAboutCommand);

// The longest version line shown.
inline constexpr std::size_t kVersionLineChars = 127;

// "Nelvo version: %s, %s" when the series script set the driver flag
// (VeskMCsupport not 0), "Nelvo-AIO version: %s, %s" otherwise, with the
// options file's [version] series text and the script's PWMversion text; at
// most kVersionLineChars characters.
std::u16string versionLine();

// The About command: runs the box modally and returns when it is closed. A
// second About while the box is open opens no second box.
void openAboutBox();
// Whether the box is open now (window's thread).
bool aboutBoxOpen();
// Closes the open box as OK does; false when none is open.
bool closeAboutBox();

// Hooks both About commands to openAboutBox.
void installAboutHandlers();

}  // namespace nelvo
