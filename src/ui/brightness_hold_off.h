#pragma once
// How long, in status passes, a hardware brightness change is not mirrored
// onto the brightness slider after the user (or Apply) set it. Started on the
// window's thread, counted down on the monitor thread.
#include <cstdint>

namespace nelvo {

// The count a brightness slider movement or Apply sets.
inline constexpr int32_t kBrightnessHoldOffCount = 8;

// Starts the hold-off over `passes` status passes (0 ends it).
void holdOffBrightnessMirror(int32_t passes = kBrightnessHoldOffCount);
// The status passes left; 0 when a brightness key press may be mirrored.
int32_t brightnessHoldOffLeft();
// One status pass: the count goes down by one when it is above 0. The
// window's thread may start it again meanwhile; that value then stays.
void stepBrightnessHoldOff();

}  // namespace nelvo
