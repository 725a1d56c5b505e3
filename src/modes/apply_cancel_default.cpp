#include "modes/apply_cancel_default.h"

#include <cstdint>
#include <mutex>
#include <string>

#include "base/command_handlers.h"
#include "base/global_state.h"
#include "config/data_path.h"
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
#include "platform/ports/controller_registers.h"
#include "modes/mode_change_lock.h"
#include "modes/mode_selection.h"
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

// Apply switches the features in this order.
constexpr DeviceId kApplyOrder[] = {DeviceId::Audio,  DeviceId::VID,    DeviceId::LVDS03,
                                    DeviceId::LAN01,  DeviceId::LANall, DeviceId::LVDS10,
                                    DeviceId::LongBattery, DeviceId::LAN02};

// Apply writes the check values in this order (the table's: LCDchk, ODDchk, ...).
constexpr DeviceId kCheckValueOrder[] = {DeviceId::LVDS03, DeviceId::ODD,    DeviceId::Audio,
                                         DeviceId::LAN01,  DeviceId::LANall, DeviceId::VID,
                                         DeviceId::LVDS10, DeviceId::LongBattery, DeviceId::LAN02};

// Default copies these keys from each mode's defaults section, in this order.
constexpr const char16_t* kDefaultCopyKeys[] = {
    u"brightness", u"videoOff", u"HDoff",   u"sleeping", u"hibernation", u"LANchk",   u"LCDchk",
    u"LANallChk",  u"ODDchk",   u"VIDchk",  u"AudioChk", u"LCD_Tchk",    u"LongB_Tchk", u"LAN_Tchk"};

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

struct SliderPositions {
    int brightness, cpu, display, disk, sleep, hibernate;
};

SliderPositions readSliderPositions() {
    // Dynamic Switching moves the sliders from the monitor thread; take them
    // between two of its evaluations.
    std::lock_guard modeLock(modeChangeMutex());
    return windowModel().read([](const ControlTable& t) {
        return SliderPositions{t.sliderPos(kBrightnessSlider), t.sliderPos(kCpuSpeedSlider),
                               t.sliderPos(kDisplayOffSlider), t.sliderPos(kDiskOffSlider),
                               t.sliderPos(kSleepSlider),      t.sliderPos(kHibernateSlider)};
    });
}

void setBox(int box, bool ticked) {
    windowModel().update(&ControlTable::setChecked, box, ticked);
    windowModel().invalidate();
}

bool bitSet(uint32_t value, uint32_t bit) { return (value & bit) != 0; }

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
    for (DeviceId id : kApplyOrder) checkValue[static_cast<int>(id)] = switchFromBox(id);
    checkValue[static_cast<int>(DeviceId::ODD)] = 0;

    // The stored mode, not the one the panel shows.
    const int p = applyTargetMode();

    // The plug-in keeps the mains and battery modes while the switch is on.
    if (autoSwitch) powerPlugin().RegWriteProfie(p);

    // The check values of mode p.
    const std::u16string mode = modeName(p);
    for (DeviceId id : kCheckValueOrder) {
        const std::u16string value(deviceFeatureInfo(id).checkValue);
        WriteSetting(value.c_str(), mode.c_str(), static_cast<uint32_t>(checkValue[static_cast<int>(id)]));
    }

    // The six sliders, for the plug-in to store as mode p's settings.
    const SliderPositions s = readSliderPositions();
    powerPlugin().ApplyTemp(p, diskTimeAt(s.disk).seconds, displayTimeAt(s.display).seconds,
                            displayTimeAt(s.sleep).seconds, displayTimeAt(s.hibernate).seconds, s.brightness,
                            s.cpu);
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
            for (const char16_t* key : kDefaultCopyKeys)
                WriteSetting(key, mode.c_str(), static_cast<uint32_t>(defaults.getInt(mode, key, 0)));
        }
        WriteSetting(u"CPU", mode.c_str(),
                     scaleDefaultCpu(defaults.getInt(mode, u"CPU", 0), globalState.cpuLevelCount));
    }

    // Normal becomes current.
    selectMode(kNormalModeIndex);

    // The devices and boxes of the stored mode.
    if (!simple) applyModeDeviceChecks(storedModeIndex(), false);
    else applyStoredDeviceStates(false);

    // One read of each register the features use.
    const GlobalState& g = globalState;
    const uint32_t audio = ReadECRegister(static_cast<unsigned>(g.AudioPort), 0);
    const uint32_t vid = ReadECRegister(static_cast<unsigned>(g.VIDport), 0);
    const uint32_t lvds = ReadECRegister(static_cast<unsigned>(g.LVDSport), 0);
    const uint32_t lan = ReadECRegister(static_cast<unsigned>(g.LANport), 0);

    // The untimed boxes end unticked; their devices stay as step 6 left them.
    clearUntimedBox(DeviceId::Audio, bitSet(audio, kAudioRegisterBit));
    clearUntimedBox(DeviceId::VID, bitSet(vid, kVidRegisterBit));
    clearUntimedBox(DeviceId::LVDS03, bitSet(lvds, kLvdsRegisterBit));
    clearUntimedBox(DeviceId::LAN01, bitSet(lan, kLanRegisterBit));
    clearUntimedBox(DeviceId::LANall, bitSet(lan, kLanRegisterBit));

    // The timed boxes take the defaults of mode t. A t that names no mode
    // names no section either, so its keys read 0.
    const int32_t t = readDefaultProfile();
    const std::u16string section = isModeIndex(t) ? modeName(t) : std::u16string();
    auto defaultTick = [&](std::u16string_view key) {
        return !section.empty() && defaults.getInt(section, key, 0) != 0;
    };
    const bool lcdT = defaultTick(u"LCD_Tchk");
    const bool longB = defaultTick(u"LongB_Tchk");
    const bool lanT = defaultTick(u"LAN_Tchk");
    const bool lcdTicked = windowModel().read(&ControlTable::checked, checkBoxOf(DeviceId::LVDS10));
    const bool longBTicked = windowModel().read(&ControlTable::checked, checkBoxOf(DeviceId::LongBattery));
    const bool lanTicked = windowModel().read(&ControlTable::checked, checkBoxOf(DeviceId::LAN02));
    setTimedBox(DeviceId::LVDS10, lcdT,
                lcdT ? (!lcdTicked || !bitSet(lvds, kLvdsTimerRegisterBit)) : (lcdTicked || bitSet(lvds, kLvdsTimerRegisterBit)));
    setTimedBox(DeviceId::LongBattery, longB,
                longB ? (!longBTicked || !bitSet(lvds, kLongBatteryRegisterBit)) : (longBTicked || !bitSet(lvds, kLongBatteryRegisterBit)));
    setTimedBox(DeviceId::LAN02, lanT, lanT ? (!lanTicked || bitSet(lan, kLanRegisterBit)) : (lanTicked || bitSet(lan, kLanRegisterBit)));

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
