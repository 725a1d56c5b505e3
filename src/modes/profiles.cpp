#include "modes/profiles.h"

#include "config/settings_store.h"
#include "modes/mode_buttons.h"
#include "modes/mode_selection.h"
#include "modes/mode_table.h"
#include "monitor/event_queue.h"
#include "monitor/monitor_thread.h"
#include "monitor/periodic_tick.h"
#include "platform/ports/platform.h"
#include "platform/ports/power_source_modes.h"
#include "platform/ports/power_status_source.h"
#include "ui/control_ids.h"
#include "ui/window_model.h"

namespace nelvo {

namespace {

int storedMode(const char16_t* valueName) {
    const uint32_t stored = ReadSetting(valueName);
    // The panel and the mode list hold 0..4 only; anything else is the mode
    // restoreStoredMode selects for it.
    return stored < static_cast<uint32_t>(kModeCount) ? static_cast<int>(stored) : kDynamicSwitchingModeIndex;
}

// On a system without separate mains and battery settings, a change of the
// power source applies the mode the auto-switch box promises, as a click on
// its button would: Power Saving on battery, the stored mains mode on mains.
void switchModeWithPowerSource() {
    if (!switchesModeWithPowerSource || globalState.SimpleSeries || acdcSwitchSetting != 1) return;
    const int mode = onMainsPower() ? storedMode(u"profileAC") : kPowerSavingModeIndex;
    if (mode != currentMode()) onModeButtonClicked(kModeButtonFirst + mode);
}

}  // namespace

bool onMainsPower() {
    SystemPowerStatus status;
    platform().powerStatus->read(status);
    return status.acLineStatus != 0;
}

const char16_t* activeProfileValue() {
    if (globalState.SimpleSeries || ReadSetting(u"ACDCswitch") != 1) return u"profile";
    return onMainsPower() ? u"profileAC" : u"profileDC";
}

int storedModeIndex() { return storedMode(activeProfileValue()); }

int chooseStartMode() {
    const bool mains = onMainsPower();
    if (globalState.SimpleSeries) return storedMode(u"profile");
    acdcSwitchSetting = static_cast<int32_t>(ReadSetting(u"ACDCswitch"));
    if (acdcSwitchSetting == 1) return mains ? storedMode(u"profileAC") : kPowerSavingModeIndex;
    return storedMode(u"profile");
}

void onAcDcSwitchClicked(int /*control*/) {
    WindowModel& model = windowModel();
    model.update([](ControlTable& t) {
        t.enableWindow(kApplyButton, true);
        t.enableWindow(kCancelButton, true);
    });
    model.invalidate();
}

void onPowerBroadcast(uintptr_t event) {
    switch (event) {
    case kPowerSuspend:
        stopMonitor();
        break;
    case kPowerResumeSuspend:
    case kPowerResumeStandby:
        // The monitor runs again (on mains power too, until its next status
        // pass); its sixth full pass re-applies the devices and the stored mode.
        startMonitor();
        requestResumeReapply();
        break;
    case kPowerStatusChange:
        onPowerStatusChange();
        switchModeWithPowerSource();
        break;
    default:
        // PBT_APMBATTERYLOW, PBT_APMRESUMEAUTOMATIC and the rest: nothing.
        break;
    }
}

}  // namespace nelvo
