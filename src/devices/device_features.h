#pragma once
// The switchable devices and their stored states.
#include <cstdint>

namespace nelvo {

// Switches the devices to their stored states (simple machines).
void applyStoredDeviceStates();
// Lays out the check boxes of the supported device features.
void layoutDeviceCheckBoxes();
// Loads the check-box states of the current mode.
void loadModeCheckBoxes();
// Switches every device back on as the program ends.
void restoreDevicesAtShutdown();

}  // namespace nelvo
