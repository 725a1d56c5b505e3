/*
 * Fills a table of callbacks and hands it over in one call, so that the periodic tick can drive
 * the modes, devices, status and window through it. The lambdas capture nothing: each looks up its
 * state when it is called. The table can therefore be installed before start-up has settled that
 * state.
 */
#include "app/tick_wiring.h"

#include "base/global_state.h"
#include "devices/device_appliers.h"
#include "devices/device_features.h"
#include "devices/device_switching.h"
#include "modes/dynamic_switching.h"
#include "modes/mode_selection.h"
#include "modes/profiles.h"
#include "modes/slider_lock.h"
#include "monitor/dvd_detection.h"
#include "monitor/idle_cutoff.h"
#include "monitor/panel_switching.h"
#include "monitor/tick_services.h"
#include "status/battery_status.h"
#include "status/brightness_mirror.h"
#include "status/tray_icon.h"
#include "ui/window_model.h"

namespace nelvo {

void installTickServices() {
    TickServices s;
    s.currentMode = [] { return currentMode(); };
    s.evaluateDynamicMode = [] { evaluateDynamicMode(); };
    s.restoreStoredMode = [] { restoreStoredMode(); };

    s.applyDeviceStatesForResume = [] {
        // Read at each call, not at installation: the dialog installs these services before its
        // start-up works out SimpleSeries, so a value captured here would stay at the preset 0.
        if (globalState.SimpleSeries) applyStoredDeviceStates(true);
        else applyModeDeviceChecks(storedModeIndex(), true);
    };
    s.vidSupported = [] { return deviceSupported(DeviceId::VID); };
    s.setVidState = [](int state) { setDeviceState(DeviceId::VID, state, false); };

    s.idleStep = [] { idleStep(); };
    s.panelCut = [] { return panelIsCut(); };
    s.clearPanelCut = [] { forgetPanelCut(); };
    s.rememberInputCounters = [] { rememberInputCounters(); };
    // The tick itself reads the counters, logs and clears the idle state around this.
    s.panelOnForMains = [] { switchPanel(true); };
    s.clearIdleState = [] { clearIdleState(); };
    s.detectDvdPlayer = [] { detectDvdPlayer(); };

    // The tray's tooltip follows each status pass (trays report no pointer over the icon).
    s.refreshStatus = [] {
        // The refresh comes first, so the tooltip is requested after the status pass has run.
        refreshStatus();
        requestTrayTooltipRefresh();
    };
    s.batteryCharging = [] { return isBatteryCharging(); };
    s.countDownBrightnessHoldOff = [] { countDownBrightnessHoldOff(); };

    // Relaxed order is enough, as the flag's value alone is used and no other data is read on the
    // strength of it.
    s.windowShown = [] { return globalState.windowShown.load(std::memory_order_relaxed) != 0; };
    s.repaintNow = [] { windowModel().invalidate(); };
    s.setSliderLock = [](bool enable) { setSliderLock(enable); };
    s.vidCheckBoxEnabled = [] { return windowModel().read(&ControlTable::windowEnabled, deviceFeatureInfo(DeviceId::VID).checkBox); };
    setTickServices(std::move(s));
}

}  // namespace nelvo
