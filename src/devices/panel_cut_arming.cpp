/*
 * Reads and sets the flags of the two timed panel cut-offs in devicesState(), and keeps the
 * cut-off step as a callback that device switching can run without including the idle cut-off's
 * code.
 */
#include "devices/panel_cut_arming.h"

#include <mutex>

#include "base/relaxed.h"
#include "devices/devices_state.h"

namespace nelvo {

bool cutArmed(PanelCut cut) {
    return (cut == PanelCut::Idle ? devicesState().defaultCutEnabled : devicesState().longBatteryEnabled).load(kRelaxed) != 0;
}

bool cutDeferred(PanelCut cut) {
    return (cut == PanelCut::Idle ? devicesState().deferDefault : devicesState().deferLongB).load(kRelaxed) != 0;
}

void setCutDeferred(PanelCut cut, bool deferred) {
    (cut == PanelCut::Idle ? devicesState().deferDefault : devicesState().deferLongB).store(deferred ? 1 : 0, kRelaxed);
}

void setPanelCutStepHook(std::function<void(int cut)> step) {
    std::lock_guard lock(devicesState().panelCutStepMutex);
    devicesState().panelCutStepHook = std::move(step);
}

void callPanelCutStep(int cut) {
    std::function<void(int)> step;
    {
        std::lock_guard lock(devicesState().panelCutStepMutex);
        // Copied under the mutex, so the hook can be replaced while the copy runs; an empty copy
        // is skipped.
        step = devicesState().panelCutStepHook;
    }
    // Run outside the lock: the step reads the hardware and may take a while.
    if (step) step(cut);
}

}  // namespace nelvo
