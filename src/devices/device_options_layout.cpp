#include "devices/device_options_layout.h"

namespace nelvo {

void layoutDeviceOptions() {}
void layoutDeviceCheckBoxes() { layoutDeviceOptions(); }

}  // namespace nelvo
