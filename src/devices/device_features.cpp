#include "devices/device_features.h"

namespace nelvo {

void applyStoredDeviceStates() {
    // Filled in with its feature: switches the devices to their stored states (simple machines).
}

void layoutDeviceCheckBoxes() {
    // Filled in with its feature: lays out the check boxes of the supported device features.
}

void loadModeCheckBoxes() {
    // Filled in with its feature: loads the check-box states of the current mode.
}

void restoreDevicesAtShutdown() {
    // Filled in with its feature: switches every device back on as the program ends.
}

}  // namespace nelvo
