/*
 * Keeps the one slot through which device code reaches the state attached by the program object.
 */
#include "devices/devices_state.h"

#include "base/state_slot.h"

namespace nelvo {

namespace {
StateSlot<DevicesState> slot("the devices' state");
}  // namespace

DevicesState& devicesState() { return slot.get(); }

void attachDevicesState(DevicesState* state) { slot.attach(state); }

}  // namespace nelvo
