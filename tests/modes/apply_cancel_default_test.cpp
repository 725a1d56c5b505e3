// The settings panel's Apply, Cancel and Default: what each switches, what it
// stores, and what reaches the plug-in, checked through the recorded EC
// writes, WMI calls and plug-in calls.
#include "modes/apply_cancel_default.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/command_handlers.h"
#include "base/global_state.h"
#include "config/options_file.h"
#include "config/series_script.h"
#include "config/settings_store.h"
#include "devices/device_features.h"
#include "devices/device_switching.h"
#include "devices/panel_cut_arming.h"
#include "devices/vid_engine_arming.h"
#include "hardware/power_plugin.h"
#include "hardware/vesk_io.h"
#include "modes/dynamic_switching.h"
#include "modes/mode_table.h"
#include "modes/profiles.h"
#include "monitor/vid_engine.h"
#include "support/fake_platform.h"
#include "support/program_state.h"
#include "ui/brightness_hold_off.h"
#include "ui/control_handlers.h"
#include "ui/control_ids.h"
#include "ui/window_model.h"
#include "devices/devices_state.h"

namespace nelvo::test {
namespace {

// Four different ports, so that a WriteEC line in the trace tells which register was written. In
// the values these tests expect, 0x80 is on and the device's own bit is added for off: 0x84 for
// Audio, 0x88 for LVDS03, 0x82 for the network devices. LVDS03, LVDS10 and LongBattery share one
// port, and so do LAN01, LANall and LAN02.
constexpr unsigned kAudioReg = 0x31;
constexpr unsigned kLanReg = 0x32;
constexpr unsigned kVidReg = 0x33;
constexpr unsigned kLvdsReg = 0x34;

// Builds the trace line that one EC write leaves, with the numbers in decimal: ec(0x31, 0x84) is
// "WriteEC 49 132 0".
std::string ec(unsigned reg, unsigned value) {
    return "WriteEC " + std::to_string(reg) + " " + std::to_string(value) + " 0";
}

std::u16string modeName(int mode) { return std::u16string(modeTable[static_cast<size_t>(mode)].name); }

int box(DeviceId id) { return deviceFeatureInfo(id).checkBox; }

// A full-series machine (series 12) with the plug-in bound, the hardware-access
// library open, the registry's main key and mode subkeys, the device registers
// of the options file and a fresh window model and feature records.
class CommitFixture : public ::testing::Test {
protected:
    CommitFixture() {
        EXPECT_TRUE(loadPowerPlugin(powerPluginPath(6)));
        EXPECT_EQ(bindPowerPlugin(), 0);
        VeskWMI* wmi = nullptr;
        EXPECT_EQ(InitVeskIO(&wmi), 0);
        // The plug-in writes only into keys that exist and creates none, so the main key and the
        // mode subkeys must be there before a test applies anything; otherwise the plug-in's
        // values would be dropped without an error.
        fp.registry.createKey(kMainKey);
        for (int m = 0; m < kModeCount; ++m) fp.registry.createKey(settingsKeyPath(modeName(m).c_str()));
        // FakePlatform has reset the program's state.
        startMachine();
        // The panel as start-up leaves it after a click on a box.
        windowModel().update(&ControlTable::enableWindow, kApplyButton, true);
        windowModel().update(&ControlTable::enableWindow, kCancelButton, true);
        // Binding, opening the library and the window updates above may leave trace lines; tests
        // start from an empty trace so that they can compare whole lists.
        fp.trace_.clear();
    }
    ~CommitFixture() override {
        // Runs before the member fp is destroyed, so the library and the script states are closed
        // while their platform still exists.
        ReleaseVeskIO();
        closeScriptStates();
    }
    // What start-up leaves on this machine, over a program state just reset:
    // the record of series 12 and its registers, the hidden mode list, and
    // the panel-cut steps recorded.
    void startMachine() {
        globalState.SeriesNumber = 12;
        // Seven levels is the basis of the processor numbers below: a speed of 4 in a defaults
        // file becomes 4 x 7 / 8 + 0.5 = 4.
        globalState.cpuLevelCount = 7;
        globalState.AudioPort = kAudioReg;
        globalState.LANport = kLanReg;
        globalState.VIDport = kVidReg;
        globalState.LVDSport = kLvdsReg;
        globalState.TaskWaitSec = 100;
        // Must follow SeriesNumber: the names built here carry it, as in Setting/default12.ini. A
        // test that changes the series has to call this again.
        buildOptionsFileNames();
        for (int m = 0; m < kModeCount; ++m) windowModel().update(&ControlTable::addListItem, kModeList, modeName(m));
        // Disarming the panel cut writes no register, so this hook is what makes its steps visible
        // to a test.
        setPanelCutStepHook([this](int cut) { cutSteps.push_back(cut); });
    }

    // Marks devices as present on this machine by setting their flags in globalState. Flags are
    // only raised, so a second call adds to the first until the state is reset.
    static void support(std::initializer_list<DeviceId> ids) {
        GlobalState& g = globalState;
        for (DeviceId id : ids) {
            switch (id) {
                case DeviceId::LVDS03: g.LVDS03 = 1; break;
                case DeviceId::ODD: g.ODD = 1; break;
                case DeviceId::Audio: g.Audio = 1; break;
                case DeviceId::LAN01: g.LAN01 = 1; break;
                case DeviceId::LANall: g.LANall = 1; break;
                case DeviceId::VID: g.VID = 1; break;
                case DeviceId::LVDS10: g.LVDS10 = 1; break;
                case DeviceId::LongBattery: g.LongBattery = 1; break;
                case DeviceId::LAN02: g.LAN02 = 1; break;
            }
        }
    }
    static void tickAllDeviceBoxes(bool ticked) {
        for (int b = kFirstDeviceCheckBox; b <= kLastDeviceCheckBox; ++b) windowModel().update(&ControlTable::setChecked, b, ticked);
    }

    // EC writes and WMI calls, oldest first.
    std::vector<std::string> hardware() const {
        // Both kinds of line stay in one list because their order matters: taking the network down
        // logs SetLong before the EC write, bringing it up logs it after.
        std::vector<std::string> out;
        for (const auto& line : fp.trace())
            if (line.rfind("WriteEC", 0) == 0 || line.rfind("SetLong", 0) == 0) out.push_back(line);
        return out;
    }
    std::vector<std::string> writesTo(unsigned reg) const {
        std::vector<std::string> out;
        const std::string prefix = "WriteEC " + std::to_string(reg) + " ";
        for (const auto& line : fp.trace())
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }
    // The plug-in's calls named `name`, oldest first.
    std::vector<std::string> pluginCalls(const std::string& name) const {
        std::vector<std::string> out;
        for (const auto& line : fp.trace())
            if (line.rfind(name + " ", 0) == 0 || line == name) out.push_back(line);
        return out;
    }
    // Grouped by entry point in the order of this array, not by time: "RegWriteProfie" comes
    // before "ApplyTemp" here whichever was called first. The order between two entry points has
    // to be read from fp.trace().
    std::vector<std::string> pluginCalls() const {
        std::vector<std::string> out;
        for (const char* name : {"pwrApply", "DynamicSwitch", "RegWriteProfie", "ApplyTemp"})
            for (const auto& line : pluginCalls(name)) out.push_back(line);
        return out;
    }

    std::optional<uint32_t> root(const std::u16string& name) { return fp.registry.dword(kMainKey, name); }
    void putRoot(const std::u16string& name, uint32_t value) { fp.registry.putDword(kMainKey, name, value); }
    std::optional<uint32_t> modeValue(int mode, const std::u16string& name) {
        return fp.registry.dword(settingsKeyPath(modeName(mode).c_str()), name);
    }
    void putMode(int mode, const std::u16string& name, uint32_t value) {
        fp.registry.putDword(settingsKeyPath(modeName(mode).c_str()), name, value);
    }
    // The nine check values of a mode, in the order of the boxes 1036..1044.
    std::vector<std::optional<uint32_t>> checkValues(int mode) {
        std::vector<std::optional<uint32_t>> out;
        for (const auto& info : deviceFeatureTable()) out.push_back(modeValue(mode, std::u16string(info.checkValue)));
        return out;
    }

    void writeFile(const std::string& relative, const std::string& text) { fp.writeFile(relative, text); }
    void writeDefaults(const std::string& text) { writeFile("Setting/default12.ini", text); }

    // The arguments follow the six slider ids, which run on from kBrightnessSlider. Positions are
    // steps, not timeouts. In the plug-in calls expected below, display, sleep and hibernate fit
    // one scale, where 1 is 60, 4 is 300, 6 is 900, 9 is 1800 and 16 is 21600; the disk slider has
    // its own, where 1 is 180 and 3 is 600. Brightness and processor speed are passed on as they
    // are.
    static void setSliders(int brightness, int cpu, int display, int disk, int sleep, int hibernate) {
        const int pos[] = {brightness, cpu, display, disk, sleep, hibernate};
        for (int i = 0; i < 6; ++i) {
            windowModel().update(&ControlTable::setSliderRange, kBrightnessSlider + i, 0, 16);
            windowModel().update(&ControlTable::setSliderPos, kBrightnessSlider + i, pos[i]);
        }
    }
    static bool anySliderEnabled() {
        for (int s = kFirstSettingSlider; s <= kLastSettingSlider; ++s)
            if (windowModel().read(&ControlTable::windowEnabled, s)) return true;
        return false;
    }

    FakePlatform fp;
    std::vector<int> cutSteps;
};

// ---------------------------------------------------------------- Apply

using ApplyTest = CommitFixture;

TEST_F(ApplyTest, AllBoxesUntickedSwitchesEveryDeviceOnAndStoresZeros) {
    support({DeviceId::Audio, DeviceId::VID, DeviceId::LVDS03, DeviceId::LAN01, DeviceId::LANall,
             DeviceId::LVDS10, DeviceId::LongBattery, DeviceId::LAN02, DeviceId::ODD});
    // State 1 is off. These devices are put there first, so that switching them on is a real
    // change; LongBattery, LAN01 and ODD are left as they were.
    for (DeviceId id : {DeviceId::Audio, DeviceId::VID, DeviceId::LVDS03, DeviceId::LANall, DeviceId::LVDS10,
                        DeviceId::LAN02})
        setDeviceState(id, 1, false);
    armVidEngine(true);
    putRoot(u"profile", 2);
    putRoot(u"ACDCswitch", 1);
    setSliders(5, 3, 4, 1, 6, 9);
    fp.trace_.clear();
    cutSteps.clear();

    applyPanel();

    // Order: Audio, VID, LVDS03, LANall (LAN01 counts only without LANall),
    // LVDS10 (disarms: no register), LongBattery (was on), LAN02.
    EXPECT_EQ(hardware(), (std::vector<std::string>{ec(kAudioReg, 0x80), ec(kVidReg, 0x80), ec(kLvdsReg, 0x80),
                                                    ec(kLanReg, 0x80), "SetLong 2 1", ec(kLanReg, 0x80)}));
    EXPECT_EQ(cutSteps, std::vector<int>{0});
    // An unticked, enabled VID box also disarms the engine, in contrast to a disabled one, which
    // leaves it armed.
    EXPECT_FALSE(vidEngineArmed());
    for (const auto& info : deviceFeatureTable()) EXPECT_EQ(deviceFeature(info.id).appliedState.load(), 0);

    // Box 1060 unticked: the switch is stored off and RegWriteProfie is not called.
    EXPECT_EQ(root(u"ACDCswitch"), 0u);
    EXPECT_EQ(acdcSwitchSetting, 0);
    EXPECT_EQ(checkValues(2), std::vector<std::optional<uint32_t>>(9, 0u));
    // Positions 5, 3, 4, 1, 6, 9 come out as mode 2, disk 180, display 300, sleep 900, hibernate
    // 1800, brightness 5, speed 3: ApplyTemp takes the disk before the display.
    EXPECT_EQ(pluginCalls(), (std::vector<std::string>{"ApplyTemp 2 180 300 900 1800 5 3"}));

    EXPECT_FALSE(windowModel().read(&ControlTable::windowEnabled, kApplyButton));
    EXPECT_FALSE(windowModel().read(&ControlTable::windowEnabled, kCancelButton));
    // Apply starts the brightness hold-off at its full count; a run that does nothing leaves it at
    // 0.
    EXPECT_EQ(brightnessHoldOffLeft(), kBrightnessHoldOffCount);
}

TEST_F(ApplyTest, TickedBoxesSwitchOffAndTheAutoSwitchCallsRegWriteProfie) {
    support({DeviceId::Audio, DeviceId::VID, DeviceId::LVDS03, DeviceId::LAN01, DeviceId::LVDS10,
             DeviceId::LongBattery, DeviceId::LAN02, DeviceId::ODD});
    putRoot(u"profile", 1);
    tickAllDeviceBoxes(true);
    windowModel().update(&ControlTable::setChecked, kAcDcSwitchCheckBox, true);
    setSliders(2, 1, 0, 0, 3, 16);

    applyPanel();

    // VID only arms the engine; LAN01 takes the network down before its bit.
    EXPECT_EQ(hardware(), (std::vector<std::string>{ec(kAudioReg, 0x84), ec(kLvdsReg, 0x88), "SetLong 2 0",
                                                    ec(kLanReg, 0x82), ec(kLanReg, 0x82)}));
    // The output is not cut by Apply itself: ticking the box arms the engine, so the applied state
    // stays 0 and no write to the VID port appears above.
    EXPECT_TRUE(vidEngineArmed());
    EXPECT_EQ(deviceFeature(DeviceId::VID).appliedState.load(), 0);
    // LongBattery comes after LVDS10, so it is the one left armed.
    EXPECT_EQ(devicesState().defaultCutEnabled.load(), 0);
    EXPECT_EQ(devicesState().longBatteryEnabled.load(), 1);

    EXPECT_EQ(root(u"ACDCswitch"), 1u);
    EXPECT_EQ(acdcSwitchSetting, 1);
    // Boxes 1036..1044: the optical drive's value is always 0, LANall is not supported.
    EXPECT_EQ(checkValues(1), (std::vector<std::optional<uint32_t>>{1u, 0u, 1u, 1u, 0u, 1u, 1u, 1u, 1u}));
    // RegWriteProfie gets the stored mode, 1, and is called only because box 1060 is ticked.
    // Position 0 passes as timeout 0 and the top position, 16, as 21600.
    EXPECT_EQ(pluginCalls(), (std::vector<std::string>{"RegWriteProfie 1", "ApplyTemp 1 0 0 180 21600 2 1"}));
}

TEST_F(ApplyTest, DisabledBoxesSwitchOnAndLeaveTheEngineFlag) {
    support({DeviceId::Audio, DeviceId::VID});
    setDeviceState(DeviceId::Audio, 1, false);
    setDeviceState(DeviceId::VID, 1, false);  // the engine had cut the output
    armVidEngine(true);
    putRoot(u"profile", 0);
    putMode(0, u"VIDchk", 1);
    putMode(0, u"AudioChk", 1);
    // Ticked but disabled: the tick must count for nothing, so both devices go back on and the
    // stored 1s become 0.
    for (DeviceId id : {DeviceId::Audio, DeviceId::VID}) {
        windowModel().update(&ControlTable::setChecked, box(id), true);
        windowModel().update(&ControlTable::enableWindow, box(id), false);
    }
    fp.trace_.clear();

    applyPanel();

    EXPECT_EQ(hardware(), (std::vector<std::string>{ec(kAudioReg, 0x80), ec(kVidReg, 0x80)}));
    EXPECT_TRUE(vidEngineArmed());
    EXPECT_EQ(modeValue(0, u"VIDchk"), 0u);
    EXPECT_EQ(modeValue(0, u"AudioChk"), 0u);
}

TEST_F(ApplyTest, StoresForTheStoredModeNotTheShownOne) {
    support({DeviceId::Audio});
    putRoot(u"profile", 0);
    // The list shows mode 3 while the store says 0. If Apply took the shown mode, the values would
    // land under mode 3, which the checks for absent values below would catch.
    windowModel().update(&ControlTable::setListSelection, kModeList, 3);
    windowModel().update(&ControlTable::setChecked, box(DeviceId::Audio), true);
    setSliders(7, 2, 5, 3, 7, 11);

    applyPanel();

    EXPECT_EQ(modeValue(0, u"AudioChk"), 1u);
    EXPECT_EQ(checkValues(3), std::vector<std::optional<uint32_t>>(9, std::nullopt));
    EXPECT_EQ(pluginCalls(), (std::vector<std::string>{"ApplyTemp 0 600 600 1200 3600 7 2"}));
    // The plug-in keeps the six values under mode 0; the shown mode stays current.
    EXPECT_EQ(modeValue(0, u"HDoff"), 600u);
    EXPECT_EQ(modeValue(0, u"hibernation"), 3600u);
    EXPECT_EQ(modeValue(3, u"HDoff"), std::nullopt);
    EXPECT_EQ(windowModel().read(&ControlTable::listSelection, kModeList), 3);
    // Mode 0's values in the order they reach the store: Apply's nine check
    // values in the boxes' order, then the six settings the plug-in keeps.
    EXPECT_EQ(fp.registry.writtenNames(settingsKeyPath(modeName(0).c_str())),
              (std::vector<std::u16string>{u"LCDchk", u"ODDchk", u"AudioChk", u"LANchk", u"LANallChk", u"VIDchk",
                                           u"LCD_Tchk", u"LongB_Tchk", u"LAN_Tchk", u"brightness", u"CPU",
                                           u"videoOff", u"HDoff", u"sleeping", u"hibernation"}));
}

TEST_F(ApplyTest, StoredModeThatNamesNoModeStoresForDynamicSwitching) {
    struct Case {
        const char* name;
        std::optional<uint32_t> profile;
    };
    // Valid modes are 0 to 4, so 5 is the first one past the end. The two large values are
    // negative when read as signed 32-bit numbers: 0xFFFFFFFF is -1, and 0x80000000 the lowest.
    // All four cases must fall to mode 4.
    const Case cases[] = {{"absent", std::nullopt}, {"5", 5}, {"-1", 0xFFFFFFFFu}, {"large", 0x80000000u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty store, or the values written under mode 4 by the case
        // before would pass for this one's. The keys are made again because the clear removed
        // them.
        fp.registry.clear();
        fp.registry.createKey(kMainKey);
        for (int m = 0; m < kModeCount; ++m) fp.registry.createKey(settingsKeyPath(modeName(m).c_str()));
        if (c.profile) putRoot(u"profile", *c.profile);
        windowModel().update(&ControlTable::setListSelection, kModeList, 2);
        windowModel().update(&ControlTable::setChecked, kAcDcSwitchCheckBox, true);
        setSliders(1, 1, 1, 1, 1, 1);
        fp.trace_.clear();

        applyPanel();

        EXPECT_EQ(checkValues(kDynamicSwitchingModeIndex), std::vector<std::optional<uint32_t>>(9, 0u));
        // With every position at 1 the disk is 180 and the other three timeouts 60; both calls
        // carry 4 in place of the stored profile.
        EXPECT_EQ(pluginCalls(), (std::vector<std::string>{"RegWriteProfie 4", "ApplyTemp 4 180 60 60 60 1 1"}));
        // Nothing else is stored: "profile" and the other modes are as they were.
        EXPECT_EQ(root(u"profile"), c.profile);
        for (int m = 0; m < kDynamicSwitchingModeIndex; ++m)
            EXPECT_EQ(checkValues(m), std::vector<std::optional<uint32_t>>(9, std::nullopt)) << m;
    }
}

// SimpleSeries stops Apply before its first step, even with a supported device ticked: no write,
// no stored value, no plug-in call. The button stays enabled and the hold-off is not started.
TEST_F(ApplyTest, DoesNothingOnASimpleSeriesMachine) {
    globalState.SimpleSeries = 1;
    support({DeviceId::Audio});
    putRoot(u"profile", 1);
    windowModel().update(&ControlTable::setChecked, box(DeviceId::Audio), true);

    applyPanel();

    EXPECT_TRUE(fp.trace().empty());
    EXPECT_EQ(root(u"ACDCswitch"), std::nullopt);
    EXPECT_EQ(modeValue(1, u"AudioChk"), std::nullopt);
    EXPECT_TRUE(windowModel().read(&ControlTable::windowEnabled, kApplyButton));
    EXPECT_EQ(brightnessHoldOffLeft(), 0);
}

// ---------------------------------------------------------------- Cancel

TEST_F(CommitFixture, CancelUnticksTheDeviceBoxesOnly) {
    support({DeviceId::Audio, DeviceId::LVDS03});
    putRoot(u"profile", 1);
    tickAllDeviceBoxes(true);
    windowModel().update(&ControlTable::setChecked, kAcDcSwitchCheckBox, true);
    setSliders(3, 2, 4, 4, 4, 5);
    (void)windowModel().beginRepaint();

    // The pending repaint was taken by beginRepaint just above, so the one seen below must come
    // from Cancel. Cancel changes only the window model: no device, stored value or plug-in is
    // reached.
    cancelDeviceChecks();

    for (int b = kFirstDeviceCheckBox; b <= kLastDeviceCheckBox; ++b) EXPECT_FALSE(windowModel().read(&ControlTable::checked, b)) << b;
    EXPECT_TRUE(windowModel().repaintPending());
    EXPECT_TRUE(windowModel().read(&ControlTable::checked, kAcDcSwitchCheckBox));
    EXPECT_TRUE(windowModel().read(&ControlTable::windowEnabled, kApplyButton));
    EXPECT_TRUE(windowModel().read(&ControlTable::windowEnabled, kCancelButton));
    EXPECT_EQ(windowModel().read(&ControlTable::sliderPos, kSleepSlider), 4);
    EXPECT_TRUE(fp.trace().empty());
    EXPECT_EQ(checkValues(1), std::vector<std::optional<uint32_t>>(9, std::nullopt));
    EXPECT_EQ(deviceFeature(DeviceId::Audio).appliedState.load(), 0);
}

// ---------------------------------------------------------------- Hooks

TEST_F(CommitFixture, ButtonsAndDefaultCommandsReachTheirOperations) {
    // Connects the Apply, Cancel and Default buttons and the two Default menu commands to their
    // operations; without it the calls below would have nothing to run.
    installCommitHandlers();

    windowModel().update(&ControlTable::setChecked, box(DeviceId::Audio), true);
    EXPECT_TRUE(notifyControlHandler(kCancelButton));
    EXPECT_FALSE(windowModel().read(&ControlTable::checked, box(DeviceId::Audio)));

    putRoot(u"profile", 1);
    EXPECT_TRUE(notifyControlHandler(kApplyButton));
    EXPECT_FALSE(windowModel().read(&ControlTable::windowEnabled, kApplyButton));
    EXPECT_EQ(pluginCalls("ApplyTemp").size(), 1u);

    // 0 stands for the Default button and is no command id; the other two are the Default entries
    // of the full and the simple menu.
    for (int trigger : {0, kDefaultCommandFullMenu, kDefaultCommandSimpleMenu}) {
        SCOPED_TRACE(trigger);
        // Put back to 3 each time, so the 1 checked below is the work of this trigger and not of
        // the one before.
        putRoot(u"profile", 3);
        fp.trace_.clear();
        EXPECT_TRUE(trigger == 0 ? notifyControlHandler(kDefaultButton) : runCommandHandler(trigger));
        EXPECT_EQ(root(u"profile"), 1u);
        EXPECT_EQ(pluginCalls("pwrApply").size(), 1u);
    }
}

// ---------------------------------------------------------------- Default

using DefaultTest = CommitFixture;

TEST_F(DefaultTest, RestoresEveryModeAndMakesNormalCurrent) {
    writeFile("Setting/options12.ini", "[OPTIONS]\nACDCswitch=1\n");
    // A key that is absent counts as 0: DVDplayback has no HDoff and DynamicSwitching no CPU, and
    // both are expected as 0.
    writeDefaults(
        "[PowerSaving]\nbrightness=1\nvideoOff=60\nHDoff=180\nsleeping=300\nhibernation=600\nCPU=4\n"
        "LCDchk=1\nLANchk=1\n"
        "[Normal]\nbrightness=4\nvideoOff=300\nHDoff=600\nsleeping=900\nhibernation=1800\nCPU=3\n"
        "VIDchk=1\nLongB_Tchk=1\n"
        "[HighPerformance]\nbrightness=7\nvideoOff=1200\nHDoff=1200\nsleeping=0\nhibernation=0\nCPU=8\n"
        "[DVDplayback]\nbrightness=6\nvideoOff=0\nCPU=1\nODDchk=1\n"
        "[DynamicSwitching]\nbrightness=3\nAudioChk=1\nLAN_Tchk=1\n");
    // Whatever was stored before goes.
    for (int m = 0; m < kModeCount; ++m) {
        // 5 and 9 appear nowhere in the defaults, so a value that Default failed to rewrite would
        // stand out.
        for (const auto& info : deviceFeatureTable()) putMode(m, std::u16string(info.checkValue), 5);
        putMode(m, u"brightness", 9);
        putMode(m, u"CPU", 9);
    }
    putRoot(u"profile", 3);
    putRoot(u"profileAC", 2);
    putRoot(u"profileDC", 4);
    fp.registry.forgetWrites();

    restoreDefaults();

    struct Expected {
        uint32_t brightness, videoOff, HDoff, sleeping, hibernation, cpu;
        std::vector<std::optional<uint32_t>> checks;  // boxes 1036..1044
    };
    // High Performance asks for speed 8: 8 x 7 / 8 + 0.5 = 7.5, cut to 7, the number of levels.
    const Expected expected[kModeCount] = {
        {1, 60, 180, 300, 600, 4, {1u, 0u, 0u, 1u, 0u, 0u, 0u, 0u, 0u}},   // 28/8 + 0.5 = 4.0
        {4, 300, 600, 900, 1800, 3, {0u, 0u, 0u, 0u, 0u, 1u, 0u, 1u, 0u}}, // 21/8 + 0.5 = 3.125
        {7, 1200, 1200, 0, 0, 7, std::vector<std::optional<uint32_t>>(9, 0u)},
        {6, 0, 0, 0, 0, 1, {0u, 1u, 0u, 0u, 0u, 0u, 0u, 0u, 0u}},          // 7/8 + 0.5 = 1.375
        {3, 0, 0, 0, 0, 0, {0u, 0u, 1u, 0u, 0u, 0u, 0u, 0u, 1u}},          // absent CPU: 0
    };
    for (int m = 0; m < kModeCount; ++m) {
        SCOPED_TRACE(m);
        const Expected& e = expected[m];
        EXPECT_EQ(modeValue(m, u"brightness"), e.brightness);
        EXPECT_EQ(modeValue(m, u"videoOff"), e.videoOff);
        EXPECT_EQ(modeValue(m, u"HDoff"), e.HDoff);
        EXPECT_EQ(modeValue(m, u"sleeping"), e.sleeping);
        EXPECT_EQ(modeValue(m, u"hibernation"), e.hibernation);
        EXPECT_EQ(modeValue(m, u"CPU"), e.cpu);
        EXPECT_EQ(checkValues(m), e.checks);
        // Each value once, in this order: the processor speed last.
        EXPECT_EQ(fp.registry.writtenNames(settingsKeyPath(modeName(m).c_str())),
                  (std::vector<std::u16string>{u"brightness", u"videoOff", u"HDoff", u"sleeping", u"hibernation",
                                               u"LANchk", u"LCDchk", u"LANallChk", u"ODDchk", u"VIDchk",
                                               u"AudioChk", u"LCD_Tchk", u"LongB_Tchk", u"LAN_Tchk", u"CPU"}));
    }

    EXPECT_EQ(root(u"ACDCswitch"), 1u);
    EXPECT_EQ(globalState.optionsACDCswitch, 1);
    EXPECT_TRUE(windowModel().read(&ControlTable::checked, kAcDcSwitchCheckBox));
    // Normal, 1, becomes both the mode in use and the mains mode, and Power Saving, 0, the battery
    // mode; the 3, 2 and 4 stored above are replaced.
    EXPECT_EQ(root(u"profile"), 1u);
    EXPECT_EQ(root(u"profileDC"), 0u);
    EXPECT_EQ(root(u"profileAC"), 1u);

    // Normal is shown and applied; the sliders wait for the monitor's full pass.
    EXPECT_EQ(windowModel().read(&ControlTable::listSelection, kModeList), 1);
    EXPECT_TRUE(windowModel().read(&ControlTable::inUse, kModeButtonFirst + 1));
    // pwrApply gets Normal's restored values: display 300, disk 600, sleep 900, hibernate 1800,
    // brightness 4 and the scaled speed 3. None of the other three entry points counted here is
    // called.
    EXPECT_EQ(pluginCalls(), (std::vector<std::string>{"pwrApply 0 1 300 600 900 1800 4 3"}));
    EXPECT_FALSE(anySliderEnabled());
}

TEST_F(DefaultTest, ScalesTheProcessorSpeedToTheNearestLevel) {
    struct Case {
        int32_t levels;
        const char* cpuLine;  // the Normal section's CPU line
        uint32_t stored;
    };
    // The stored level is CPU x levels / 8 + 0.5, cut to a whole number, which rounds to the
    // nearest. With 3 levels, CPU=1 gives 0.875 and so level 0; with 5 levels it gives 1.125 and
    // so 1.
    const Case cases[] = {
        {7, "CPU=4\n", 4},  // 28 x 0.125 + 0.5 = 4.0
        {7, "CPU=3\n", 3},  // 21 x 0.125 + 0.5 = 3.125
        {7, "CPU=8\n", 7},  {5, "CPU=1\n", 1},  // 0.625 + 0.5
        {3, "CPU=1\n", 0},  // 0.375 + 0.5
        {5, "CPU=6\n", 4},  // 3.75 + 0.5 = 4.25
        {7, "", 0},         // absent: level 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.levels) + " " + c.cpuLine);
        globalState.cpuLevelCount = c.levels;
        writeDefaults(std::string("[Normal]\n") + c.cpuLine);
        restoreDefaults();
        EXPECT_EQ(modeValue(1, u"CPU"), c.stored);
    }
}

TEST_F(DefaultTest, UntimedBoxesEndUntickedWithTheirDevicesAsTheyWere) {
    support({DeviceId::Audio, DeviceId::LVDS03, DeviceId::VID});
    // Normal is the stored mode when the boxes are applied; its defaults tick Audio.
    writeDefaults("[Normal]\nAudioChk=1\n");
    // The panel bit is set though the program never switched it: Default
    // writes the last applied state (on) again.
    fp.vesk.registers[kLvdsReg] = 0x08;
    fp.trace_.clear();

    restoreDefaults();

    // The first write is Normal's tick being applied; the second repeats the last applied state,
    // still off, as the box ends unticked. Unticking a box here therefore does not bring the
    // device back on.
    EXPECT_EQ(writesTo(kAudioReg), (std::vector<std::string>{ec(kAudioReg, 0x84), ec(kAudioReg, 0x84)}));
    EXPECT_EQ(writesTo(kLvdsReg), (std::vector<std::string>{ec(kLvdsReg, 0x80)}));
    EXPECT_TRUE(writesTo(kVidReg).empty());
    EXPECT_FALSE(windowModel().read(&ControlTable::checked, box(DeviceId::Audio)));
    EXPECT_EQ(deviceFeature(DeviceId::Audio).appliedState.load(), 1);
}

// The timed boxes: Normal's key decides the box and the device at step 6
// (`applied`), the register bit may say otherwise (`bit`), and the defaults
// of mode t (`wanted`) decide the box at the end. The device's last applied
// state is written again only when the condition of its default holds.
TEST_F(DefaultTest, TimedBoxesTakeTheDefaultsOfTheDefaultProfile) {
    struct Case {
        const char* name;
        DeviceId id;
        bool applied;  // Normal's key: box ticked and device off after step 6
        bool bit;      // the feature's bit when the device was not switched
        bool wanted;   // the key of mode t
        std::vector<std::string> lanWrites;  // LAN02: writes to "LANport"
        std::vector<int> cutSteps;           // LVDS10: panelCutStep calls
    };
    const std::string lanOn = ec(kLanReg, 0x80), lanOff = ec(kLanReg, 0x82);
    // The last two columns hold the writes of step 6 plus those of the final step. LAN02 is
    // written again in every row but the one with its bit clear and default 0. LVDS10 is disarmed
    // again in the rows where bit and default differ. For example, "LAN02 off, default 0" writes
    // 0x82 in step 6 and 0x82 once more at the end, since the applied state is still off; the box
    // alone becomes unticked.
    const Case cases[] = {
        {"LAN02 stays on", DeviceId::LAN02, false, false, false, {}, {}},
        {"LAN02 off, default 0: unticked, stays off", DeviceId::LAN02, true, true, false, {lanOff, lanOff}, {}},
        {"LAN02 bit set, default 0: written on", DeviceId::LAN02, false, true, false, {lanOn}, {}},
        {"LAN02 on, default 1: ticked, stays on", DeviceId::LAN02, false, false, true, {lanOn}, {}},
        {"LAN02 off, default 1: written again", DeviceId::LAN02, true, true, true, {lanOff, lanOff}, {}},
        {"LVDS10 disarmed stays", DeviceId::LVDS10, false, false, false, {}, {}},
        {"LVDS10 bit set, default 0: disarmed again", DeviceId::LVDS10, false, true, false, {}, {0}},
        {"LVDS10 default 1: ticked, disarmed again", DeviceId::LVDS10, false, false, true, {}, {0}},
        {"LVDS10 armed, bit set, default 1: kept", DeviceId::LVDS10, true, true, true, {}, {}},
        {"LongBattery bit clear, default 0", DeviceId::LongBattery, false, false, false, {}, {}},
        {"LongBattery armed, default 0: unticked", DeviceId::LongBattery, true, true, false, {}, {}},
        {"LongBattery default 1: ticked", DeviceId::LongBattery, false, false, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so each starts from a reset state; startMachine must follow
        // to fill in the record, the file names and the hook again.
        resetProgramState();
        startMachine();
        support({c.id});
        const std::string key(c.id == DeviceId::LAN02    ? "LAN_Tchk"
                              : c.id == DeviceId::LVDS10 ? "LCD_Tchk"
                                                         : "LongB_Tchk");
        // profile=3 makes DVDplayback mode t. Normal carries applied and DVDplayback carries
        // wanted, so the two sources can be told apart.
        writeDefaults("[default]\nprofile=3\n[Normal]\n" + key + "=" + (c.applied ? "1" : "0") +
                      "\n[DVDplayback]\n" + key + "=" + (c.wanted ? "1" : "0") + "\n");
        const unsigned bit = c.id == DeviceId::LAN02 ? 0x02 : c.id == DeviceId::LVDS10 ? 0x10 : 0x20;
        const unsigned reg = c.id == DeviceId::LAN02 ? kLanReg : kLvdsReg;
        fp.vesk.registers.clear();
        // An armed timed feature has its bit set by the hardware in this machine.
        if (c.bit) fp.vesk.registers[reg] = bit;
        fp.trace_.clear();
        cutSteps.clear();

        restoreDefaults();

        // The box and the device may disagree at the end: the box follows mode t, the applied
        // state follows Normal.
        EXPECT_EQ(windowModel().read(&ControlTable::checked, box(c.id)), c.wanted);
        EXPECT_EQ(deviceFeature(c.id).appliedState.load(), c.applied ? 1 : 0);
        EXPECT_EQ(writesTo(kLanReg), c.lanWrites);
        EXPECT_EQ(cutSteps, c.cutSteps);
    }
}

TEST_F(DefaultTest, DefaultProfileThatNamesNoModeUnticksTheTimedBoxes) {
    support({DeviceId::LVDS10, DeviceId::LongBattery, DeviceId::LAN02});
    // 3 names DVDplayback; 9 names no mode. Normal holds the opposite of DVDplayback in all three
    // keys, so with 9 a fallback to Normal would tick LongBattery, and the check below would fail.
    for (const char* t : {"3", "9"}) {
        SCOPED_TRACE(t);
        writeDefaults(std::string("[default]\nprofile=") + t +
                      "\n[DVDplayback]\nLCD_Tchk=1\nLongB_Tchk=0\nLAN_Tchk=1\n"
                      "[Normal]\nLCD_Tchk=0\nLongB_Tchk=1\nLAN_Tchk=0\n");
        restoreDefaults();
        const bool sectionFound = std::string(t) == "3";
        EXPECT_EQ(windowModel().read(&ControlTable::checked, box(DeviceId::LVDS10)), sectionFound);
        EXPECT_FALSE(windowModel().read(&ControlTable::checked, box(DeviceId::LongBattery)));
        EXPECT_EQ(windowModel().read(&ControlTable::checked, box(DeviceId::LAN02)), sectionFound);
    }
}

TEST_F(DefaultTest, SimpleSeriesRunsTheScriptAgainAndAppliesItsChoices) {
    globalState.SeriesNumber = 3;
    globalState.SimpleSeries = 1;
    // The series changed after the fixture built the names, so they are built again; options3.ini
    // and default3.ini would otherwise not be read.
    buildOptionsFileNames();
    support({DeviceId::Audio});
    // Old values in the record and the store, so the 1s checked below show that the script ran
    // again and that its result was stored.
    globalState.AudioVisible = 3;
    putRoot(u"RegAudio", 3);
    writeFile("Setting/init.lua", "LoadGroupData(\"Setting\\\\group3.lua\")\n");
    writeFile("Setting/group3.lua", "Audio(1)\nAudioVisible(1)\nLAN02(1)\nLAN02Visible(9)\n");
    writeFile("Setting/options3.ini", "[OPTIONS]\nACDCswitch=1\n");
    writeFile("Setting/default3.ini", "[Normal]\nbrightness=5\nCPU=8\nAudioChk=1\n");
    putMode(1, u"brightness", 2);
    fp.trace_.clear();
    fp.registry.forgetWrites();

    restoreDefaults();

    EXPECT_EQ(globalState.AudioVisible, 1);
    EXPECT_EQ(globalState.LAN02, 1);
    EXPECT_EQ(root(u"RegAudio"), 1u);
    EXPECT_EQ(root(u"RegLAN02"), 9u);
    EXPECT_EQ(deviceFeature(DeviceId::Audio).menuTick.load(), 1);
    // Switched off once by the script's choice, written again as its box ends unticked.
    EXPECT_EQ(writesTo(kAudioReg), (std::vector<std::string>{ec(kAudioReg, 0x84), ec(kAudioReg, 0x84)}));
    EXPECT_EQ(deviceFeature(DeviceId::LAN02).appliedState.load(), 1);

    // Only the processor speed is restored; the switch is not a simple machine's.
    for (int m = 0; m < kModeCount; ++m)
        EXPECT_EQ(fp.registry.writtenNames(settingsKeyPath(modeName(m).c_str())), std::vector<std::u16string>{u"CPU"});
    // 8 x 7 / 8 + 0.5 = 7.5 gives 7, while the file's brightness of 5 is passed over and the
    // stored 2 stays.
    EXPECT_EQ(modeValue(1, u"CPU"), 7u);
    EXPECT_EQ(modeValue(1, u"brightness"), 2u);
    EXPECT_EQ(modeValue(1, u"AudioChk"), std::nullopt);
    // options3.ini says 1, yet nothing is stored and the box stays unticked.
    EXPECT_EQ(root(u"ACDCswitch"), std::nullopt);
    EXPECT_FALSE(windowModel().read(&ControlTable::checked, kAcDcSwitchCheckBox));

    // Normal becomes the stored and shown mode without pwrApply, unlike on a full-series machine.
    EXPECT_TRUE(pluginCalls().empty());
    EXPECT_EQ(windowModel().read(&ControlTable::listSelection, kModeList), 1);
    EXPECT_EQ(root(u"profile"), 1u);
    EXPECT_EQ(root(u"profileDC"), 0u);
    EXPECT_EQ(root(u"profileAC"), 1u);
    EXPECT_FALSE(anySliderEnabled());
}

}  // namespace
}  // namespace nelvo::test
