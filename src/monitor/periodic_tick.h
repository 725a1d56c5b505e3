#pragma once
// The periodic tick: the monitor thread's work on battery power (timer id 0)
// and, on mains power, window timer 1's check for the return of battery power.
#include <atomic>
#include <cstdint>

namespace nelvo {


// The power-event handler's resume: starts that count (resumePending 1,
// resumeCount 0).
void requestResumeReapply();

// One tick. Timer id 1 (window timer 1 on mains power) only checks whether the
// computer has gone over to battery power and then starts the monitor; any
// other id is a monitor cycle.
void periodicTick(int timerId);

// The window timer that drives the periodic work on mains power.
inline constexpr int kMainsTimerId = 1;
inline constexpr uint32_t kMainsTimerIntervalMs = 1000;

// The power regime: on while the system reports mains power, when the
// periodic work runs on window timer 1 instead of the monitor thread. The
// status pass decides it (refreshStatus); timer 1 leaves it when battery
// power returns. Unchanged while the system does not know the line status.
void setMainsTimerMode(bool on);
bool mainsTimerModeOn();


}  // namespace nelvo
