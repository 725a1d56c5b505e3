#include "devices/device_commands.h"

namespace nelvo {

void toggleDeviceFeature(int) {}
void onDeviceCheckBoxClicked(int) {}
void installDeviceHandlers() {}

}  // namespace nelvo
