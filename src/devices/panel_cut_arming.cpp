#include "devices/panel_cut_arming.h"

#include <mutex>

#include "base/relaxed.h"

namespace nelvo {

std::atomic<int32_t> defaultCutEnabled{0};
std::atomic<int32_t> longBatteryEnabled{0};
std::atomic<int32_t> deferDefault{0};
std::atomic<int32_t> deferLongB{0};

namespace {
std::mutex hookMutex;
std::function<void(int)> panelCutStepHook;
}  // namespace

bool cutArmed(PanelCut cut) {
    return (cut == PanelCut::Idle ? defaultCutEnabled : longBatteryEnabled).load(kRelaxed) != 0;
}

bool cutDeferred(PanelCut cut) {
    return (cut == PanelCut::Idle ? deferDefault : deferLongB).load(kRelaxed) != 0;
}

void setCutDeferred(PanelCut cut, bool deferred) {
    (cut == PanelCut::Idle ? deferDefault : deferLongB).store(deferred ? 1 : 0, kRelaxed);
}

void setPanelCutStepHook(std::function<void(int cut)> step) {
    std::lock_guard lock(hookMutex);
    panelCutStepHook = std::move(step);
}

void callPanelCutStep(int cut) {
    std::function<void(int)> step;
    {
        std::lock_guard lock(hookMutex);
        step = panelCutStepHook;
    }
    // Run outside the lock: the step reads the hardware and may take a while.
    if (step) step(cut);
}

void resetPanelCutArming() {
    defaultCutEnabled = 0;
    longBatteryEnabled = 0;
    deferDefault = 0;
    deferLongB = 0;
    setPanelCutStepHook(nullptr);
}

}  // namespace nelvo
