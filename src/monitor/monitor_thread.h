#pragma once
// The monitor thread and the periodic tick.
#include <cstdint>

namespace nelvo {

// Starts the monitor thread unless one runs.
void startMonitor();
// Asks the monitor thread to stop and waits until it has ended.
void stopMonitor();
// One step of the periodic work (timer 1 on mains, the monitor thread on battery).
void periodicTick(int timerId);

}  // namespace nelvo
