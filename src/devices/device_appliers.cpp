#include "devices/device_appliers.h"

namespace nelvo {

void applyStoredDeviceStates(bool) {}
void applyModeDeviceChecks(bool) {}
void loadModeCheckBoxes() {}
void restoreDevicesAtShutdown() {}

}  // namespace nelvo
