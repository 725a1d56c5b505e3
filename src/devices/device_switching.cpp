#include "devices/device_switching.h"

namespace nelvo {

void setDeviceState(DeviceId, int, bool) {}
void writeDeviceBit(unsigned, unsigned, bool) {}

}  // namespace nelvo
