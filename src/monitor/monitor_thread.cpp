#include "monitor/monitor_thread.h"

namespace nelvo {

void startMonitor() {
    // Filled in with its feature: starts the monitor thread unless one runs.
}

void stopMonitor() {
    // Filled in with its feature: asks the monitor thread to stop and waits until it has ended.
}

void periodicTick(int /*timerId*/) {
    // Filled in with its feature: one step of the periodic work (timer 1 on mains, the monitor thread on battery).
}

}  // namespace nelvo
