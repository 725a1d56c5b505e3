#include "modes/apply_cancel_default.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

#include "base/command_handlers.h"
#include "base/global_state.h"
#include "config/data_path.h"
#include "config/device_names.h"
#include "config/mode_setting_names.h"
#include "config/options_file.h"
#include "config/profile_file.h"
#include "config/series_script.h"
#include "config/settings_store.h"
#include "devices/device_appliers.h"
#include "devices/device_features.h"
#include "devices/device_switching.h"
#include "devices/vid_engine_arming.h"
#include "hardware/power_plugin.h"
#include "hardware/vesk_io.h"
#include "modes/mode_change_lock.h"
#include "modes/mode_selection.h"
#include "modes/mode_settings.h"
#include "modes/mode_table.h"
#include "modes/profiles.h"
#include "modes/slider_lock.h"
#include "ui/brightness_hold_off.h"
#include "ui/control_handlers.h"
#include "ui/control_ids.h"
#include "ui/window_model.h"

namespace nelvo {

namespace {

bool isModeIndex(int32_t mode) { return mode >= 0 && mode < kModeCount; }

std::u16string modeName(int mode) { return std::u16string(modeTable[static_cast<std::size_t>(mode)].name); }

int checkBoxOf(DeviceId id) { return deviceFeatureInfo(id).checkBox; }

static_assert(placesAreAnOrder(deviceNamesTable, &DeviceNames::defaultCopyPlace));
constexpr auto kDefaultCopyOrder = rowsInOrder(deviceNamesTable, &DeviceNames::defaultCopyPlace);

// Default's copy of one value of a mode from its defaults section.
void copyDefault(const ProfileFile& defaults, const std::u16string& mode, std::u16string_view key, bool cpuEighths) {
    const std::u16string name(key);
    const int32_t value = defaults.getInt(mode, name, 0);
    WriteSetting(name.c_str(), mode.c_str(),
                 cpuEighths ? scaleDefaultCpu(value, globalState.cpuLevelCount) : static_cast<uint32_t>(value));
}

// Switches one feature as its box says and returns its check value (0 for an
// unsupported feature).
int32_t switchFromBox(DeviceId id) {
    if (!deviceSupported(id)) return 0;
    const int box = checkBoxOf(id);
    const auto [enabled, ticked] = windowModel().read([box](const ControlTable& t) {
        return std::pair{t.windowEnabled(box), t.checked(box)};
    });
    const bool off = enabled && ticked;
    if (id == DeviceId::VID) {
        // The engine sets the bit by load; Apply only arms it.
        if (off) {
            armVidEngine(true);
            return 1;
        }
        setDeviceState(DeviceId::VID, 0, false);
        if (enabled) armVidEngine(false);
        return 0;
    }
    setDeviceState(id, off ? 1 : 0, false);
    return off ? 1 : 0;
}

// The mode Apply stores for: the root value "profile". A value that names no
// mode (absent, or outside 0..4) is taken as Dynamic Switching, the mode that
// the start-up, the resume and the device checks take for it, so what Apply
// stores is what they read back. "profile" itself is left as it is.
int applyTargetMode() {
    const auto stored = static_cast<int32_t>(ReadSetting(u"profile"));
    return isModeIndex(stored) ? stored : kDynamicSwitchingModeIndex;
}

ModeSettingValues readSliderValues() {
    // Dynamic Switching moves the sliders from the monitor thread; take them
    // between two of its evaluations.
    std::lock_guard modeLock(modeChangeMutex());
    return windowModel().read([](const ControlTable& t) { return valuesAtSliders(t); });
}

void setBox(int box, bool ticked) {
    windowModel().update(&ControlTable::setChecked, box, ticked);
    windowModel().invalidate();
}

// Each register read once, at its first feature; a feature without one reads 0.
class RegisterReads {
public:
    void read(int32_t GlobalState::*port) {
        if (port == nullptr || find(port) != nullptr) return;
        reads_[static_cast<std::size_t>(count_++)] = {port, ReadECRegister(static_cast<unsigned>(globalState.*port), 0)};
    }
    bool bitSet(const DeviceFeatureInfo& info) const {
        const Read* r = find(info.port);
        return r != nullptr && (r->value & info.registerBit) != 0;
    }

private:
    struct Read {
        int32_t GlobalState::*port;
        uint32_t value;
    };
    const Read* find(int32_t GlobalState::*port) const {
        for (int i = 0; i < count_; ++i) {
            if (reads_[static_cast<std::size_t>(i)].port == port) return &reads_[static_cast<std::size_t>(i)];
        }
        return nullptr;
    }
    std::array<Read, kDeviceFeatureCount> reads_{};
    int count_ = 0;
};

// Default's step for the five untimed features: a ticked box, or a feature
// whose bit reads switched off, ends unticked with its device as it was.
void clearUntimedBox(DeviceId id, bool bitReadsOff) {
    const int box = checkBoxOf(id);
    if (!windowModel().read(&ControlTable::checked, box) && !bitReadsOff) return;
    setBox(box, false);
    setDeviceState(id, 0, true);
}

// Default's step for a timed box: `wanted` is the default tick; `update` says
// whether the box takes it and the device's last state is written again.
void setTimedBox(DeviceId id, bool wanted, bool update) {
    if (!update) return;
    setBox(checkBoxOf(id), wanted);
    setDeviceState(id, wanted ? 1 : 0, true);
}

}  // namespace

void applyPanel() {
    if (globalState.SimpleSeries) return;
    windowModel().update(&ControlTable::enableWindow, kApplyButton, false);
    windowModel().update(&ControlTable::enableWindow, kCancelButton, false);
    windowModel().invalidate();

    // Keeps the status refresh from copying the hardware brightness back.
    holdOffBrightnessMirror();

    // The auto-switch box.
    const int32_t autoSwitch = windowModel().read(&ControlTable::checked, kAcDcSwitchCheckBox) ? 1 : 0;
    acdcSwitchSetting = autoSwitch;
    WriteSetting(u"ACDCswitch", nullptr, static_cast<uint32_t>(autoSwitch));

    // The devices, as their boxes say.
    int32_t checkValue[kDeviceFeatureCount] = {};
    for (DeviceId id : devicesInOrder(&DeviceFeatureInfo::applyPlace)) checkValue[static_cast<int>(id)] = switchFromBox(id);
    checkValue[static_cast<int>(DeviceId::ODD)] = 0;

    // The stored mode, not the one the panel shows.
    const int p = applyTargetMode();

    // The plug-in keeps the mains and battery modes while the switch is on.
    if (autoSwitch) powerPlugin().RegWriteProfie(p);

    // The check values of mode p, in the table's order.
    const std::u16string mode = modeName(p);
    for (const DeviceFeatureInfo& info : deviceFeatureTable()) {
        const std::u16string value(info.checkValue);
        WriteSetting(value.c_str(), mode.c_str(), static_cast<uint32_t>(checkValue[static_cast<int>(info.id)]));
    }

    // The six sliders, for the plug-in to store as mode p's settings.
    applyTempSettings(p, readSliderValues());
}

void cancelDeviceChecks() {
    for (int box = kFirstDeviceCheckBox; box <= kLastDeviceCheckBox; ++box) windowModel().update(&ControlTable::setChecked, box, false);
    windowModel().invalidate();
}

void restoreDefaults() {
    const bool simple = globalState.SimpleSeries != 0;

    // The periodic tick enables them again.
    setSliderLock(false);

    // The auto-switch from the options file.
    if (!simple) {
        const int32_t v = rereadOptionsACDCswitch();
        WriteSetting(u"ACDCswitch", nullptr, static_cast<uint32_t>(v));
        setBox(kAcDcSwitchCheckBox, v != 0);
    }

    // A simple machine takes its device choices from the series script again,
    // run in fresh states as at start-up.
    if (simple) {
        LoadScriptFunctions();
        runSeriesScript();
        writeDeviceStates();
        applyStoredDeviceStates(false);
    }

    // Every mode's factory settings.
    const ProfileFile defaults = ProfileFile::load(dataPath(DefaultsFile));
    for (int m = 0; m < kModeCount; ++m) {
        const std::u16string mode = modeName(m);
        if (!simple) {
            for (const ModeSettingName& setting : modeSettingNames) {
                if (!setting.inCpuEighths) copyDefault(defaults, mode, setting.value, false);
            }
            for (int row : kDefaultCopyOrder) {
                copyDefault(defaults, mode, deviceNamesTable[static_cast<std::size_t>(row)].checkValue, false);
            }
        }
        for (const ModeSettingName& setting : modeSettingNames) {
            if (setting.inCpuEighths) copyDefault(defaults, mode, setting.value, true);
        }
    }

    // Normal becomes current.
    selectMode(kNormalModeIndex);

    // The devices and boxes of the stored mode.
    if (!simple) applyModeDeviceChecks(storedModeIndex(), false);
    else applyStoredDeviceStates(false);

    // One read of each register the features use, in the order of the steps.
    const DeviceOrder steps = devicesInOrder(&DeviceFeatureInfo::defaultPlace);
    RegisterReads reads;
    for (DeviceId id : steps) reads.read(deviceFeatureInfo(id).port);

    // The untimed boxes end unticked; their devices stay as step 6 left them.
    for (DeviceId id : steps) {
        const DeviceFeatureInfo& info = deviceFeatureInfo(id);
        if (info.defaultStep.kind == DefaultBoxStep::Untimed) clearUntimedBox(id, reads.bitSet(info));
    }

    // The timed boxes take the defaults of mode t. A t that names no mode
    // names no section either, so its keys read 0. Every box is looked at
    // before any takes its tick.
    const int32_t t = readDefaultProfile();
    const std::u16string section = isModeIndex(t) ? modeName(t) : std::u16string();
    struct TimedStep {
        DeviceId id;
        bool wanted;
        bool update;
    };
    std::array<TimedStep, kDeviceFeatureCount> timed{};
    int timedCount = 0;
    for (DeviceId id : steps) {
        const DeviceFeatureInfo& info = deviceFeatureInfo(id);
        if (info.defaultStep.kind != DefaultBoxStep::Timed) continue;
        const bool wanted = !section.empty() && defaults.getInt(section, info.checkValue, 0) != 0;
        const bool ticked = windowModel().read(&ControlTable::checked, info.checkBox);
        const bool bit = reads.bitSet(info);
        const bool update = wanted ? (!ticked || bit == info.defaultStep.wantedUpdatesOnBitSet)
                                   : (ticked || bit == info.defaultStep.unwantedUpdatesOnBitSet);
        timed[static_cast<std::size_t>(timedCount++)] = {id, wanted, update};
    }
    for (int i = 0; i < timedCount; ++i) setTimedBox(timed[i].id, timed[i].wanted, timed[i].update);

    // Normal is the stored mode, Power Saving the battery one.
    WriteSetting(u"profile", nullptr, 1);
    WriteSetting(u"profileDC", nullptr, 0);
    WriteSetting(u"profileAC", nullptr, 1);
}

void installCommitHandlers() {
    setControlHandler(kApplyButton, [](int) { applyPanel(); });
    setControlHandler(kCancelButton, [](int) { cancelDeviceChecks(); });
    setControlHandler(kDefaultButton, [](int) { restoreDefaults(); });
    setCommandHandler(kDefaultCommandFullMenu, [](int) { restoreDefaults(); });
    setCommandHandler(kDefaultCommandSimpleMenu, [](int) { restoreDefaults(); });
}

}  // namespace nelvo
