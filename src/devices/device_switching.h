#pragma once
// Switching one device feature off or on through the embedded controller,
// the WMI interface or the idle cut-off's arming flags.
#include <cstdint>

#include "devices/device_features.h"

namespace nelvo {

// state 1 switches the feature off, 0 (or any other value) on. Does nothing for an unsupported
// feature or when the state is already applied; with reapply the last applied
// state is written again whatever `state` says.
void setDeviceState(DeviceId feature, int state, bool reapply);

// One read-modify-write of a byte register: the feature's bit set (on) or
// cleared, bit 0x80 always set.
void writeDeviceBit(unsigned reg, unsigned bit, bool set);

// The most the shutdown may spend in all on the devices' waits (the network's
// settle time after each LAN step). A session manager ends a program that is
// slow to exit, and the devices would then stay off; a shorter wait only
// brings the network back sooner.
inline constexpr uint32_t kExitWaitBudgetMs = 2000;

// From now on every device wait is cut to what is left of kExitWaitBudgetMs.
void startExitWaitBudget();
// Waits are as long as the options say again (a new run; tests).
void endExitWaitBudget();

}  // namespace nelvo
