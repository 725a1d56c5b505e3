/*
 * Keeps only a slot pointing at the state its owner attaches, so attaching precedes use.
 */
#include "monitor/monitor_state.h"

#include "base/state_slot.h"

namespace nelvo {

namespace {
StateSlot<MonitorState> slot("the monitor's state");
}  // namespace

MonitorState& monitorState() { return slot.get(); }

void attachMonitorState(MonitorState* state) { slot.attach(state); }

}  // namespace nelvo
