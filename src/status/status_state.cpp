/*
 * Gives the status code one shared access point to the attached StatusState.
 */
#include "status/status_state.h"

#include "base/state_slot.h"

namespace nelvo {

namespace {
StateSlot<StatusState> slot("the status display's state");
}  // namespace

StatusState& statusState() { return slot.get(); }

void attachStatusState(StatusState* state) { slot.attach(state); }

}  // namespace nelvo
