/*
 * Turns each display request into one line of call history, changing no real display.
 */
#include "platform/sim/sim_display_power.h"

namespace nelvo {

void SimDisplayPower::keepDisplayOn() { calls_.record("SetThreadExecutionState 2"); }

void SimDisplayPower::monitorPower(bool on) { calls_.record(on ? "MonitorPower -1" : "MonitorPower 2"); }

}  // namespace nelvo
