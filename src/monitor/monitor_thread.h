#pragma once
// The monitor thread: on battery power it wakes every 250 ms, takes at most
// one event from the EventQueue and runs periodicTick(0).
#include <atomic>
#include <cstdint>

#include "monitor/periodic_tick.h"

namespace nelvo {

// The thread's cycle and the waits around it, in Clock milliseconds.
inline constexpr uint32_t kMonitorCycleMs = 250;
inline constexpr uint32_t kPowerChangePauseMs = 1000;
inline constexpr uint32_t kMonitorStopSettleMs = 100;


// Clears the stop request; starts the monitor thread unless one runs (then
// the running one simply goes on). A thread that cannot be created is not
// reported and leaves monitorFinished set.
void startMonitor();
// Asks the monitor thread to stop. From any other thread it waits until the
// thread has ended (and joins it); from the monitor thread itself it only
// sets the request. In every case it then waits 100 ms on the Clock.
// The monitor thread never waits for the window's thread, so this cannot
// deadlock when called there.
void stopMonitor();
// Whether the caller is the monitor thread.
bool onMonitorThread();

}  // namespace nelvo
