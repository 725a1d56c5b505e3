// The appliers: the stored Reg* values of a simple machine, the stored mode's
// check boxes and locks of a full-series machine, both again after a resume,
// and the devices put back at shutdown.
#include "devices/device_appliers.h"

#include "devices/device_fixture.h"
#include "devices/device_switching.h"
#include "devices/vid_engine_arming.h"
#include "modes/profiles.h"
#include "devices/devices_state.h"
#include "support/program_state.h"

namespace nelvo::test {
namespace {

class StoredDeviceStatesTest : public DeviceFixture {
protected:
    StoredDeviceStatesTest() { globalState.SimpleSeries = 1; }
};

TEST_F(StoredDeviceStatesTest, RegValueDecidesTickAndState) {
    support({DeviceId::Audio, DeviceId::LVDS03, DeviceId::LAN02, DeviceId::LongBattery});
    fake.vesk.registers[kAudioReg] = 0x13;
    putRoot(u"RegAudio", 1);    // offered, ticked, off
    putRoot(u"RegLVDS03", 9);   // not offered, off
    putRoot(u"RegLAN02", 3);    // offered, on
    // RegLongB absent: not offered, on
    applyStoredDeviceStates(false);

    EXPECT_EQ(tick(DeviceId::Audio), 1);
    EXPECT_EQ(tick(DeviceId::LVDS03), 0);
    EXPECT_EQ(tick(DeviceId::LAN02), 0);
    EXPECT_EQ(choice(DeviceId::LVDS03), 9);
    EXPECT_EQ(choice(DeviceId::LongBattery), -1);
    EXPECT_EQ(applied(DeviceId::LVDS03), 1);
    EXPECT_EQ(applied(DeviceId::LAN02), 0);
    EXPECT_EQ(devicesState().longBatteryEnabled.load(), 0);
    // Audio before LVDS03; LAN02 is already on.
    EXPECT_EQ(ecWrites(), (std::vector<std::string>{ec(kAudioReg, 0x97), ec(kLvdsReg, 0x88)}));
}

TEST_F(StoredDeviceStatesTest, VidOffOnlyStartsTheEngine) {
    support({DeviceId::VID});
    putRoot(u"RegVID", 1);
    applyStoredDeviceStates(false);
    EXPECT_TRUE(vidEngineArmed());
    EXPECT_TRUE(ecWrites().empty());

    // Once the engine has cut the output, a choice of "on" switches it back.
    setDeviceState(DeviceId::VID, 1, false);
    putRoot(u"RegVID", 3);
    fake.trace_.clear();
    applyStoredDeviceStates(false);
    EXPECT_FALSE(vidEngineArmed());
    EXPECT_EQ(ecWrites(), (std::vector<std::string>{ec(kVidReg, 0x80)}));
}

TEST_F(StoredDeviceStatesTest, ResumeWritesTheLastAppliedStatesAgain) {
    support({DeviceId::Audio, DeviceId::LAN02});
    putRoot(u"RegAudio", 1);
    applyStoredDeviceStates(false);
    // Meanwhile the stored value changed and the hardware forgot its bits.
    putRoot(u"RegAudio", 3);
    fake.vesk.registers.clear();
    fake.trace_.clear();
    applyStoredDeviceStates(true);
    EXPECT_EQ(ecWrites(), (std::vector<std::string>{ec(kAudioReg, 0x84), ec(kLanReg, 0x80)}));
    EXPECT_EQ(applied(DeviceId::Audio), 1);
}

TEST_F(StoredDeviceStatesTest, OpticalDriveKeepsTheScriptsChoiceAndItsTick) {
    support({DeviceId::ODD});
    globalState.ODDvisible = 3;
    putRoot(u"RegODD", 1);
    deviceFeature(DeviceId::ODD).menuTick = 1;
    applyStoredDeviceStates(false);
    EXPECT_EQ(choice(DeviceId::ODD), 3);
    EXPECT_EQ(tick(DeviceId::ODD), 1);
}

TEST_F(StoredDeviceStatesTest, FullSeriesMachineIsLeftAlone) {
    globalState.SimpleSeries = 0;
    support({DeviceId::Audio});
    putRoot(u"RegAudio", 1);
    applyStoredDeviceStates(false);
    EXPECT_TRUE(ecWrites().empty());
}

// Full series: the stored mode is "profile" (auto-switch off).
class ModeDeviceChecksTest : public DeviceFixture {
protected:
    static constexpr int kLcd = 1036, kOdd = 1037, kAudio = 1038, kVid = 1041, kLan02 = 1044;
    WindowModel& model() { return windowModel(); }
};

TEST_F(ModeDeviceChecksTest, StoredModesChecksTickBoxesAndSwitchDevices) {
    support({DeviceId::LVDS03, DeviceId::Audio, DeviceId::ODD, DeviceId::LAN02});
    putRoot(u"profile", 2);
    putMode(u"HighPerformance", u"AudioChk", 1);
    putMode(u"HighPerformance", u"LCDchk", 0);
    putMode(u"HighPerformance", u"LAN_Tchk", 1);
    putMode(u"Normal", u"LCDchk", 1);  // another mode's choice: not used
    model().update(&ControlTable::setChecked, kLcd, true);
    loadModeCheckBoxes(storedModeIndex());

    EXPECT_TRUE(model().read(&ControlTable::checked, kAudio));
    EXPECT_FALSE(model().read(&ControlTable::checked, kLcd));
    EXPECT_TRUE(model().read(&ControlTable::checked, kLan02));
    EXPECT_EQ(choice(DeviceId::LAN02), 1);
    EXPECT_EQ(choice(DeviceId::LVDS10), -1);
    EXPECT_EQ(ecWrites(), (std::vector<std::string>{ec(kAudioReg, 0x84), ec(kLanReg, 0x82)}));
}

TEST_F(ModeDeviceChecksTest, LockedBoxIsDisabledAndItsDeviceSwitchedOn) {
    support({DeviceId::Audio, DeviceId::ODD, DeviceId::VID});
    putRoot(u"profile", 1);
    writeDefaults("[Normal]\nopenAudioChk=1\nopenODDchk=2\nopenVIDchk=1\n[PowerSaving]\nopenLCDchk=1\n");
    putMode(u"Normal", u"AudioChk", 1);
    putMode(u"Normal", u"VIDchk", 1);
    setDeviceState(DeviceId::Audio, 1, false);
    armVidEngine(true);
    fake.trace_.clear();
    applyModeDeviceChecks(storedModeIndex(), false);

    EXPECT_FALSE(model().read(&ControlTable::windowEnabled, kAudio));
    EXPECT_FALSE(model().read(&ControlTable::windowEnabled, kOdd));
    EXPECT_FALSE(model().read(&ControlTable::windowEnabled, kVid));
    EXPECT_TRUE(model().read(&ControlTable::windowEnabled, kLcd));
    // The locked boxes are not ticked from their stored choice.
    EXPECT_FALSE(model().read(&ControlTable::checked, kAudio));
    EXPECT_FALSE(model().read(&ControlTable::checked, kVid));
    EXPECT_FALSE(vidEngineArmed());
    EXPECT_EQ(ecWrites(), (std::vector<std::string>{ec(kAudioReg, 0x80)}));
}

TEST_F(ModeDeviceChecksTest, VidTickStartsTheEngineWithoutAWrite) {
    support({DeviceId::VID});
    putRoot(u"profile", 0);
    putMode(u"PowerSaving", u"VIDchk", 1);
    applyModeDeviceChecks(storedModeIndex(), false);
    EXPECT_TRUE(model().read(&ControlTable::checked, kVid));
    EXPECT_TRUE(vidEngineArmed());
    EXPECT_TRUE(ecWrites().empty());
}

TEST_F(ModeDeviceChecksTest, AutoSwitchTakesTheModeOfThePowerSource) {
    support({DeviceId::Audio});
    putRoot(u"ACDCswitch", 1);
    putRoot(u"profileAC", 2);
    putRoot(u"profileDC", 0);
    putMode(u"PowerSaving", u"AudioChk", 1);
    fake.powerStatus.status.acLineStatus = 0;
    applyModeDeviceChecks(storedModeIndex(), false);
    EXPECT_TRUE(model().read(&ControlTable::checked, kAudio));
}

TEST_F(ModeDeviceChecksTest, StoredModeOutsideTheTableReadsAsDynamicSwitching) {
    support({DeviceId::Audio, DeviceId::LAN02});
    putMode(u"DynamicSwitching", u"AudioChk", 1);
    for (uint32_t stored : {0xFFFFFFFFu, 5u, 0x80000000u}) {
        SCOPED_TRACE(stored);
        putRoot(u"profile", stored);
        model().update(&ControlTable::setChecked, kAudio, false);
        applyModeDeviceChecks(storedModeIndex(), false);
        EXPECT_TRUE(model().read(&ControlTable::checked, kAudio));
    }
    // Nothing is written to the registry.
    EXPECT_EQ(fake.registry.valueNames(settingsKeyPath(u"DynamicSwitching")),
              (std::vector<std::u16string>{u"AudioChk"}));
}

TEST_F(ModeDeviceChecksTest, ResumeRewritesLastStatesButLockedPanelAndLanGoOn) {
    support({DeviceId::Audio, DeviceId::LVDS03, DeviceId::LAN02});
    putRoot(u"profile", 1);
    putMode(u"Normal", u"AudioChk", 1);
    putMode(u"Normal", u"LCDchk", 1);
    putMode(u"Normal", u"LAN_Tchk", 1);
    applyModeDeviceChecks(storedModeIndex(), false);
    // Now the mode locks all three boxes and the hardware lost its bits.
    writeDefaults("[Normal]\nopenAudioChk=1\nopenLCDchk=1\nopenLAN_Tchk=1\n");
    fake.vesk.registers.clear();
    fake.trace_.clear();
    applyModeDeviceChecks(storedModeIndex(), true);
    // Audio and LAN02 keep their last state (off); the panel goes on.
    EXPECT_EQ(ecWrites(), (std::vector<std::string>{ec(kLvdsReg, 0x80), ec(kAudioReg, 0x84),
                                                     ec(kLanReg, 0x82)}));
    EXPECT_EQ(applied(DeviceId::LVDS03), 0);
}

TEST_F(ModeDeviceChecksTest, SimpleMachineIsLeftAlone) {
    globalState.SimpleSeries = 1;
    support({DeviceId::Audio});
    putRoot(u"profile", 1);
    putMode(u"Normal", u"AudioChk", 1);
    applyModeDeviceChecks(storedModeIndex(), false);
    EXPECT_FALSE(model().read(&ControlTable::checked, kAudio));
    EXPECT_TRUE(ecWrites().empty());
}

class ShutdownRestoreTest : public DeviceFixture {};

// Every feature switched off comes back at the exit, also one whose box was
// cleared without Apply.
TEST_F(ShutdownRestoreTest, FullSeriesRestoresWhatWasSwitchedOffWhateverTheBoxesShow) {
    support({DeviceId::Audio, DeviceId::LVDS03, DeviceId::LAN02, DeviceId::LongBattery});
    setDeviceState(DeviceId::Audio, 1, false);
    setDeviceState(DeviceId::LVDS03, 1, false);
    setDeviceState(DeviceId::LongBattery, 1, false);
    windowModel().update(&ControlTable::setChecked, 1038, true);
    windowModel().update(&ControlTable::setChecked, 1044, true);  // ticked, never applied: nothing to write
    // The panel's box (1036) was cleared without Apply: the panel is still off.
    fake.trace_.clear();
    restoreDevicesAtShutdown();

    EXPECT_EQ(ecWrites(), (std::vector<std::string>{ec(kAudioReg, 0x80), ec(kLvdsReg, 0x80)}));
    EXPECT_EQ(devicesState().longBatteryEnabled.load(), 0);
    for (DeviceId id : {DeviceId::Audio, DeviceId::LVDS03, DeviceId::LAN02, DeviceId::LongBattery})
        EXPECT_EQ(applied(id), 0) << static_cast<int>(id);
    for (int box : {1036, 1038, 1043, 1044}) EXPECT_FALSE(windowModel().read(&ControlTable::checked, box)) << box;
}

// A simple machine (which has no boxes) puts back everything switched off,
// the panel included, whatever FunctionEnable says.
TEST_F(ShutdownRestoreTest, SimpleMachinesRestoreEverythingSwitchedOffWhateverFunctionEnableSays) {
    for (int functionEnable : {1, 0}) {
        SCOPED_TRACE(functionEnable);
        resetDeviceRecords();
        globalState.SimpleSeries = 1;
        globalState.FunctionEnable = functionEnable;
        globalState.TaskWaitSec = 0;
        support({DeviceId::Audio, DeviceId::VID, DeviceId::LVDS03, DeviceId::LAN01, DeviceId::LVDS10,
                 DeviceId::LAN02, DeviceId::LongBattery});
        for (DeviceId id : {DeviceId::Audio, DeviceId::VID, DeviceId::LVDS03, DeviceId::LAN01,
                            DeviceId::LongBattery}) {
            setDeviceState(id, 1, false);
        }
        fake.vesk.registers.clear();
        fake.trace_.clear();
        restoreDevicesAtShutdown();

        // Audio, VID, LVDS03, LAN01 in that order; LAN02 and LVDS10 were never
        // off, the long-battery cut-off is disarmed.
        EXPECT_EQ(hardware(), (std::vector<std::string>{ec(kAudioReg, 0x80), ec(kVidReg, 0x80),
                                                        ec(kLvdsReg, 0x80), ec(kLanReg, 0x80), "SetLong 2 1"}));
        EXPECT_EQ(devicesState().longBatteryEnabled.load(), 0);
        for (DeviceId id : {DeviceId::Audio, DeviceId::VID, DeviceId::LVDS03, DeviceId::LAN01, DeviceId::LongBattery})
            EXPECT_EQ(applied(id), 0) << static_cast<int>(id);
    }
}

}  // namespace
}  // namespace nelvo::test
