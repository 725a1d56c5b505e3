#include "devices/device_appliers.h"

#include <array>
#include <string>

#include "base/global_state.h"
#include "base/relaxed.h"
#include "config/data_path.h"
#include "config/mode_names.h"
#include "config/options_file.h"
#include "config/profile_file.h"
#include "config/settings_store.h"
#include "devices/device_features.h"
#include "devices/device_switching.h"
#include "devices/vid_engine_arming.h"
#include "ui/window_model.h"

namespace nelvo {

namespace {

// A mode outside 0..4 is taken as Dynamic Switching, the mode
// restoreStoredMode makes current for it, so the boxes show that mode's choices.
std::u16string modeName(int mode) {
    if (mode < 0 || mode >= kModeCount) mode = kDynamicSwitchingModeIndex;
    return std::u16string(modeTable[mode].name);
}

int32_t readRegChoice(const DeviceFeatureInfo& info) {
    return static_cast<int32_t>(ReadSetting(std::u16string(info.regValue).c_str()));
}

// The feature's check box shows `ticked` and is repainted.
void tickBox(const DeviceFeatureInfo& info, bool ticked) {
    WindowModel& model = windowModel();
    model.update(&ControlTable::setChecked, info.checkBox, ticked);
    model.invalidate();
}

}  // namespace

void applyStoredDeviceStates(bool reapply) {
    if (!globalState.SimpleSeries) return;
    // The optical drive has no Reg* reading here: its choice is the script's.
    if (!reapply) loadScriptDeviceChoice(DeviceId::ODD);

    for (DeviceId id : devicesInOrder(&DeviceFeatureInfo::simpleApplyPlace)) {
        if (!deviceSupported(id)) continue;
        DeviceFeature& f = deviceFeature(id);
        const int32_t v = readRegChoice(deviceFeatureInfo(id));
        f.storedChoice.store(v, kRelaxed);
        int state = 0;
        if (v == kChoiceOfferedOff) {
            f.menuTick.store(1, kRelaxed);
            state = 1;
        } else {
            f.menuTick.store(0, kRelaxed);
            state = v == kChoiceHiddenOff ? 1 : 0;
        }
        if (id != DeviceId::VID) {
            setDeviceState(id, state, reapply);
        } else if (state == 1) {
            // The video engine sets the bit by load.
            armVidEngine(true);
        } else {
            setDeviceState(id, 0, reapply);
            armVidEngine(false);
        }
    }
}

void applyModeDeviceChecks(int storedMode, bool reapply) {
    if (globalState.SimpleSeries) return;
    const std::u16string name = modeName(storedMode);

    // Locks from the mode's section of the defaults file, choices from its subkey.
    const ProfileFile defaults = ProfileFile::load(dataPath(DefaultsFile));
    std::array<bool, kDeviceFeatureCount> enabled{};
    for (const auto& info : deviceFeatureTable()) {
        const int i = static_cast<int>(info.id);
        enabled[i] = defaults.getInt(name, info.lockKey, 0) == 0;
        windowModel().update(&ControlTable::enableWindow, info.checkBox, enabled[i]);
    }
    for (const auto& info : deviceFeatureTable()) {
        const int32_t v = static_cast<int32_t>(
            ReadSetting(std::u16string(info.checkValue).c_str(), name.c_str()));
        deviceFeature(info.id).storedChoice.store(v, kRelaxed);
    }

    for (DeviceId id : devicesInOrder(&DeviceFeatureInfo::modeApplyPlace)) {
        if (!deviceSupported(id)) continue;
        const DeviceFeatureInfo& info = deviceFeatureInfo(id);
        if (enabled[static_cast<int>(id)]) {
            const int tick = deviceFeature(id).storedChoice.load(kRelaxed) == 1 ? 1 : 0;
            tickBox(info, tick == 1);
            if (id != DeviceId::VID) {
                setDeviceState(id, tick, reapply);
            } else if (tick == 1) {
                armVidEngine(true);
            } else {
                armVidEngine(false);
                setDeviceState(id, 0, reapply);
            }
        } else {
            // A locked box switches its device on; some do so even on a re-apply.
            setDeviceState(id, 0, info.lockedSwitchesOnAlways ? false : reapply);
            if (id == DeviceId::VID) armVidEngine(false);
        }
    }
    windowModel().invalidate();
}

void loadModeCheckBoxes(int storedMode) { applyModeDeviceChecks(storedMode, false); }

void restoreDevicesAtShutdown() {
    // What the boxes show is no guide: a box cleared without Apply leaves its
    // device off, and a simple machine has no boxes at all. Each feature
    // remembers what the program last did to it (appliedState), so every one
    // the program switched off is switched back here, and no other: the
    // switch back does nothing for a feature already on. So a simple
    // machine's panel and timed cut-offs come back too, and its FunctionEnable
    // option no longer decides whether anything does.
    for (DeviceId id : devicesInOrder(&DeviceFeatureInfo::shutdownPlace)) {
        if (!deviceSupported(id)) continue;
        const DeviceFeatureInfo& info = deviceFeatureInfo(id);
        if (windowModel().read(&ControlTable::checked, info.checkBox)) tickBox(info, false);
        setDeviceState(id, 0, false);
    }
}

}  // namespace nelvo
