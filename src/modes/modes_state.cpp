/*
 * Keeps the attached ModesState in a file-local slot, through which modesState() reaches it.
 */
#include "modes/modes_state.h"

#include "base/state_slot.h"

namespace nelvo {

namespace {
StateSlot<ModesState> slot("the modes' state");
}  // namespace

ModesState& modesState() { return slot.get(); }

void attachModesState(ModesState* state) { slot.attach(state); }

}  // namespace nelvo
