#include "status/tray_icon.h"

namespace nelvo {

void addTrayIcon() {
    // Filled in with its feature: adds the tray icon.
}

void removeTrayIcon() {
    // Filled in with its feature: removes the tray icon.
}

void clearTrayClickBusy() {
    // Filled in with its feature: clears the tray-click busy flag.
}

}  // namespace nelvo
