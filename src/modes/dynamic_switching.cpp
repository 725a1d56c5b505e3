#include "modes/dynamic_switching.h"

#include <mutex>

#include "base/global_state.h"
#include "base/relaxed.h"
#include "modes/mode_change_lock.h"
#include "modes/mode_settings.h"
#include "modes/mode_table.h"
#include "monitor/processor_load.h"
#include "platform/ports/platform.h"
#include "platform/ports/power_status_source.h"
#include "ui/control_ids.h"
#include "ui/window_model.h"
#include "modes/modes_state.h"

namespace nelvo {


namespace {

constexpr int kNoDecision = -1;

// The options compare as unsigned numbers, as the load and the charge do.
uint32_t option(int32_t value) { return static_cast<uint32_t>(value); }

// The charge in percent, 0..100, or 255 when the system cannot say (an
// unreadable status included), which is above every interval.
uint32_t batteryPercent() {
    SystemPowerStatus status;
    platform().powerStatus->read(status);
    return status.batteryLifePercent;
}

// Counts the evaluation in its load band (the other bands start again) and
// returns the sub-mode chosen, or kNoDecision while the band's count has not
// reached TimeCount. Under sustained high load the decision is taken once,
// when the count equals TimeCount; the lower bands decide on every evaluation
// from then on.
int countAndDecide(uint32_t load, uint32_t percent) {
    const GlobalState& g = globalState;
    const uint32_t timeCount = option(g.TimeCount);
    auto bump = [](std::atomic<uint32_t>& counter) {
        for (auto* c : {&modesState().highLoadCount, &modesState().upperLoadCount, &modesState().middleLoadCount, &modesState().lowLoadCount})
            if (c != &counter) c->store(0, kRelaxed);
        const uint32_t n = counter.load(kRelaxed) + 1;
        counter.store(n, kRelaxed);
        return n;
    };
    auto pick = [percent](int32_t highAt, int32_t normalAt) {
        if (percent >= option(highAt)) return kHighPerformanceModeIndex;
        if (percent >= option(normalAt)) return kNormalModeIndex;
        return kPowerSavingModeIndex;
    };

    if (load >= option(g.HLoading)) {
        if (bump(modesState().highLoadCount) != timeCount) return kNoDecision;
        return pick(g.BatteryInterval3, g.BatteryInterval1);
    }
    if (load >= option(g.MPLoading)) {
        if (bump(modesState().upperLoadCount) < timeCount) return kNoDecision;
        return pick(g.BatteryInterval4, g.BatteryInterval2);
    }
    if (load >= option(g.MLoading)) {
        if (bump(modesState().middleLoadCount) < timeCount) return kNoDecision;
        return pick(g.BatteryInterval5, g.BatteryInterval3);
    }
    if (bump(modesState().lowLoadCount) < timeCount) return kNoDecision;
    return percent >= option(g.BatteryInterval4) ? kNormalModeIndex : kPowerSavingModeIndex;
}

}  // namespace

void evaluateDynamicMode() {
    std::lock_guard lock(modeChangeMutex());
    // The tick decided to evaluate from the mode it read before this lock; a
    // mode button may have chosen another mode since. Decided here, under the
    // lock every mode change takes, or the sub-mode's settings would land
    // under the user's mode (and a later Apply would store them there).
    if (windowModel().read(&ControlTable::listSelection, kModeList) != kDynamicSwitchingModeIndex) return;
    const uint32_t load = static_cast<uint32_t>(averageProcessorLoad());
    const int chosen = countAndDecide(load, batteryPercent());
    if (chosen == kNoDecision || chosen == globalState.lastDynamicSubMode) return;
    globalState.lastDynamicSubMode = chosen;

    const ModeSettingValues stored = readModeSettings(chosen);
    const int32_t cpuLevels = globalState.cpuLevelCount;
    struct Applied {
        int mode;
        ModeSettingValues atSliders;
    };
    WindowModel& model = windowModel();
    const Applied a = model.update([&](ControlTable& t) {
        showModeSettingValues(t, stored, SettingsShownBy::DynamicSwitching, cpuLevels);
        return Applied{t.listSelection(kModeList), valuesAtSliders(t)};
    });
    // No mode reaches the plug-in on a simple-series machine.
    if (!globalState.SimpleSeries) dynamicSwitchSettings(a.mode, stored, a.atSliders);
    model.invalidate();
}


}  // namespace nelvo
