#pragma once
// Switching one device feature off or on through the embedded controller,
// the WMI interface or the idle cut-off's arming flags.
#include "devices/device_features.h"

namespace nelvo {

// state 1 switches the feature off, 0 (or any other value) on. Does nothing for an unsupported
// feature or when the state is already applied; with reapply the last applied
// state is written again whatever `state` says.
void setDeviceState(DeviceId feature, int state, bool reapply);

// One read-modify-write of a byte register: the feature's bit set (on) or
// cleared, bit 0x80 always set.
void writeDeviceBit(unsigned reg, unsigned bit, bool set);

}  // namespace nelvo
