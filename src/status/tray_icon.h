#pragma once
// The tray icon.
#include <cstdint>

namespace nelvo {

// Adds the tray icon.
void addTrayIcon();
// Removes the tray icon.
void removeTrayIcon();
// Clears the tray-click busy flag.
void clearTrayClickBusy();

}  // namespace nelvo
