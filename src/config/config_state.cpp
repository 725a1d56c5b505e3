/*
 * Keeps the configuration's state behind one file-local slot, set by attachConfigState and read by
 * configState.
 */
#include "config/config_state.h"

#include "base/state_slot.h"

namespace nelvo {

namespace {
StateSlot<ConfigState> slot("the configuration's state");
}  // namespace

ConfigState& configState() { return slot.get(); }

void attachConfigState(ConfigState* state) { slot.attach(state); }

}  // namespace nelvo
