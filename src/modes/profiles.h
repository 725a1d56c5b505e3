#pragma once
// The stored mode and the mains and battery profiles.
#include <cstdint>

namespace nelvo {

// The mode index to start with, from "profile", or from "ACDCswitch" and
// "profileAC" when the mode follows the power source. Read as stored: a missing
// value gives -1.
int chooseStartMode();

// Handles a power broadcast: suspend, resume and power-status changes.
void onPowerBroadcast(uintptr_t event);

}  // namespace nelvo
