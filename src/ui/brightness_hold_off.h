#pragma once
#include <atomic>
#include <cstdint>

namespace nelvo {

// Counts, in status passes, how long a hardware brightness change is not
// mirrored onto the brightness slider after the user (or Apply) set it. Set
// on the window's thread, counted down on the monitor thread.
extern std::atomic<int32_t> brightnessHoldOff;

// The count a brightness slider movement or Apply sets.
inline constexpr int32_t kBrightnessHoldOffCount = 8;

}  // namespace nelvo
