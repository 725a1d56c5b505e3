#pragma once
// What the periodic tick asks of the other parts of the program: the power
// modes, the device features, the idle cut-off, the status display and the
// main window. Each hook is named after the operation it stands for. The
// default hooks do nothing and answer neutrally (mode 0, flags clear), so the
// tick runs before those parts are installed and tests replace only what
// they watch.
#include <cstdint>
#include <functional>

namespace nelvo {

struct TickServices {
    // --- The power modes. ---
    // The current mode: the selection of the hidden mode list (0..4).
    std::function<int()> currentMode = [] { return 0; };
    // Dynamic Switching's once-a-second decision.
    std::function<void()> evaluateDynamicMode = [] {};
    // Selects the stored mode for the present power source again.
    std::function<void()> restoreStoredMode = [] {};

    // --- The device features. ---
    // After a resume: applyStoredDeviceStates on a simple-series machine,
    // otherwise applyModeDeviceChecks, both with force.
    std::function<void()> applyDeviceStatesForResume = [] {};
    // Whether the VID feature is supported.
    std::function<bool()> vidSupported = [] { return false; };
    // setDeviceState of the VID feature (1: switched off, 0: on).
    std::function<void(int state)> setVidState = [](int) {};

    // --- The idle panel cut-off. ---
    // One idle step of a full pass (idleCheckCounter has just been advanced).
    std::function<void()> idleStep = [] {};
    // Whether the idle cut-off has switched the panel off (panelCut).
    std::function<bool()> panelCut = [] { return false; };
    // Clears panelCut (after a resume).
    std::function<void()> clearPanelCut = [] {};
    // Reads InputCounters into lastInput.
    std::function<void()> rememberInputCounters = [] {};
    // Switches a cut panel on when mains power is found.
    std::function<void()> panelOnForMains = [] {};
    // Clears panelCut, deferDefault, deferLongB and idleArmed.
    std::function<void()> clearIdleState = [] {};
    // detectDvdPlayer.
    std::function<void()> detectDvdPlayer = [] {};

    // --- The status display. ---
    // refreshStatus: the battery figures; sets or clears the mains timer mode.
    std::function<void()> refreshStatus = [] {};
    // Whether the battery reports that it is charging (batteryCharging).
    std::function<bool()> batteryCharging = [] { return false; };
    // Counts the brightness hold-off down by one when it is above 0.
    std::function<void()> countDownBrightnessHoldOff = [] {};

    // --- The main window. ---
    // Whether the main window is shown (windowShown).
    std::function<bool()> windowShown = [] { return false; };
    // Repaints the main window at once (its charging display moves).
    std::function<void()> repaintNow = [] {};
    // Enables the brightness, display-off, disk-off, sleep and hibernate
    // sliders, or disables those and the processor-speed slider.
    std::function<void(bool enable)> setSliderLock = [](bool) {};
    // Whether check box 1041 ("Enable advanced power saving engine") is enabled.
    std::function<bool()> vidCheckBoxEnabled = [] { return false; };
};

// The hooks in use. Install them before the monitor starts; they are read by
// the monitor thread and the window's thread without a lock.
const TickServices& tickServices();
void setTickServices(TickServices services);

}  // namespace nelvo
