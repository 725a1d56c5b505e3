/*
 * Passes the arming flag between threads as a relaxed atomic, which orders no other data.
 */
#include "devices/vid_engine_arming.h"

#include <atomic>

#include "base/relaxed.h"
#include "devices/devices_state.h"

namespace nelvo {

void armVidEngine(bool on) { devicesState().vidEngineArmed.store(on, kRelaxed); }

bool vidEngineArmed() { return devicesState().vidEngineArmed.load(kRelaxed); }

}  // namespace nelvo
