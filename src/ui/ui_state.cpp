/*
 * Keeps the attached UiState in one slot, shared by both functions below.
 */
#include "ui/ui_state.h"

#include "base/state_slot.h"

namespace nelvo {

namespace {
StateSlot<UiState> slot("the window's state");
}  // namespace

UiState& uiState() { return slot.get(); }

void attachUiState(UiState* state) { slot.attach(state); }

}  // namespace nelvo
