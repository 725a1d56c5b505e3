#pragma once
// The battery and load figures and the power regime they decide.
#include <atomic>
#include <cstdint>

namespace nelvo {

// Set while the system reports mains power: the periodic work then runs on
// window timer 1 instead of the monitor thread.
extern std::atomic<int32_t> mainsTimerMode;

// Refreshes the battery figures and records whether mains power is present.
void refreshStatus();

}  // namespace nelvo
