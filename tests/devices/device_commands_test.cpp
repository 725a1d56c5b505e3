// The tray commands that toggle the features on a simple machine, and the
// clicks on the device check boxes.
#include "devices/device_commands.h"

#include "devices/device_appliers.h"
#include "devices/device_fixture.h"
#include "devices/device_switching.h"
#include "devices/vid_engine_arming.h"
#include "ui/control_ids.h"
#include "ui/control_input.h"
#include "devices/devices_state.h"
#include "support/program_state.h"

namespace nelvo::test {
namespace {

// Runs the tray commands 32798 to 32806 and clicks on the device check boxes against the fake
// hardware and registry. A command flips the feature's tick, stores the new choice in its Reg*
// value (1 for off, 3 for on) and passes the request on to the device. The constructor has to
// install the handlers first, since both commands and clicks are dispatched through them. It also
// makes the machine a simple one and sets TaskWaitSec to 0, so a network switch-off has no delay.
class DeviceCommandsTest : public DeviceFixture {
protected:
    DeviceCommandsTest() {
        globalState.SimpleSeries = 1;
        globalState.TaskWaitSec = 0;
        installDeviceHandlers();
    }
    void choose(int command) { EXPECT_TRUE(runCommandHandler(command)) << command; }
};

TEST_F(DeviceCommandsTest, ToggleSwitchesTheFeatureAndStoresTheChoice) {
    support({DeviceId::Audio});
    fake.vesk.registers[kAudioReg] = 0x13;
    choose(32798);
    EXPECT_EQ(tick(DeviceId::Audio), 1);
    EXPECT_EQ(rootValue(u"RegAudio"), 1u);
    choose(32798);
    EXPECT_EQ(tick(DeviceId::Audio), 0);
    EXPECT_EQ(choice(DeviceId::Audio), 3);
    EXPECT_EQ(rootValue(u"RegAudio"), 3u);
    // Off sets the mark bit 0x80 and the cut bit 0x04: 0x13 becomes 0x97. On clears only 0x04,
    // giving 0x93, so the bits of 0x13 survive both writes.
    EXPECT_EQ(ecWrites(), (std::vector<std::string>{ec(kAudioReg, 0x97), ec(kAudioReg, 0x93)}));
}

TEST_F(DeviceCommandsTest, EachCommandTogglesItsOwnFeature) {
    struct Case {
        int command;
        DeviceId id;
        std::u16string regValue;
        std::vector<std::string> offHardware;
    };
    // An empty list means that the tick alone touches no hardware: LongBattery and LVDS10 arm a
    // timed cut-off, VID arms its engine, and ODD has no hardware action. LAN01 and LANall take
    // the interfaces down before they set the cut bit, so the order within the list matters.
    const Case cases[] = {
        {32798, DeviceId::Audio, u"RegAudio", {ec(kAudioReg, 0x84)}},
        {32799, DeviceId::LongBattery, u"RegLongB", {}},
        {32800, DeviceId::VID, u"RegVID", {}},
        {32801, DeviceId::ODD, u"RegODD", {}},
        {32802, DeviceId::LVDS03, u"RegLVDS03", {ec(kLvdsReg, 0x88)}},
        {32803, DeviceId::LVDS10, u"RegLVDS10", {}},
        {32804, DeviceId::LAN01, u"RegLAN01", {"SetLong 2 0", ec(kLanReg, 0x82)}},
        {32805, DeviceId::LAN02, u"RegLAN02", {ec(kLanReg, 0x82)}},
        {32806, DeviceId::LANall, u"RegLANall", {"SetLong 2 0", ec(kLanReg, 0x82)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Each case starts afresh, or a LANall flag left set would disable LAN01. The reset covers
        // the fixture's register numbers too, so they are put in again.
        resetGlobalState();
        globalState.SimpleSeries = 1;
        globalState.AudioPort = kAudioReg;
        globalState.LANport = kLanReg;
        globalState.VIDport = kVidReg;
        globalState.LVDSport = kLvdsReg;
        resetDeviceRecords();
        // With no stored bytes the registers read as 0, which makes each expected value just 0x80
        // plus the cut bit, such as 0x84 for audio.
        fake.vesk.registers.clear();
        fake.trace_.clear();
        support({c.id});
        choose(c.command);
        EXPECT_EQ(hardware(), c.offHardware);
        EXPECT_EQ(rootValue(c.regValue), 1u);
        EXPECT_EQ(tick(c.id), 1);
    }
}

TEST_F(DeviceCommandsTest, OpticalDriveAlternatesTickAndRegValueWithoutHardware) {
    support({DeviceId::ODD});
    // The first choice ticks the feature (1), the second unticks it (3), and the third shows that
    // a stored 3 leads back to 1.
    for (uint32_t expected : {1u, 3u, 1u}) {
        choose(32801);
        EXPECT_EQ(rootValue(u"RegODD"), expected);
        EXPECT_EQ(tick(DeviceId::ODD), expected == 1 ? 1 : 0);
    }
    EXPECT_TRUE(hardware().empty());
}

TEST_F(DeviceCommandsTest, VidToggleRunsTheEngineAndSwitchesBackOnWhenUnticked) {
    support({DeviceId::VID});
    choose(32800);
    EXPECT_TRUE(vidEngineArmed());
    EXPECT_TRUE(ecWrites().empty());
    setDeviceState(DeviceId::VID, 1, false);  // the engine cut the output
    // Drops the write of the cut itself, so that only the switch back on is compared below.
    fake.trace_.clear();
    choose(32800);
    EXPECT_FALSE(vidEngineArmed());
    EXPECT_EQ(ecWrites(), (std::vector<std::string>{ec(kVidReg, 0x80)}));
    EXPECT_EQ(rootValue(u"RegVID"), 3u);
}

TEST_F(DeviceCommandsTest, ToggleArmingLongBatteryDisarmsTheIdleCutOff) {
    support({DeviceId::LVDS10, DeviceId::LongBattery});
    choose(32803);
    EXPECT_EQ(devicesState().defaultCutEnabled.load(), 1);
    choose(32799);
    EXPECT_EQ(devicesState().longBatteryEnabled.load(), 1);
    // The two cut-offs exclude each other: arming one clears the other's flag.
    EXPECT_EQ(devicesState().defaultCutEnabled.load(), 0);
    // The tray still shows both ticked, as their applied states stay.
    EXPECT_EQ(tick(DeviceId::LVDS10), 1);
}

TEST_F(DeviceCommandsTest, ToggleFollowsTheTicksTheApplierSet) {
    support({DeviceId::Audio});
    putRoot(u"RegAudio", 1);
    applyStoredDeviceStates(false);
    fake.trace_.clear();
    choose(32798);  // ticked at start: this switches it on
    EXPECT_EQ(rootValue(u"RegAudio"), 3u);
    EXPECT_EQ(applied(DeviceId::Audio), 0);
    EXPECT_EQ(ecWrites(), (std::vector<std::string>{ec(kAudioReg, 0x80)}));
}

TEST_F(DeviceCommandsTest, UnsupportedFeatureIgnoresItsCommand) {
    support({DeviceId::LAN01, DeviceId::LANall});
    choose(32798);
    choose(32804);  // LAN01 does not count beside LANall
    // The command still counts as handled, as choose() checks, but neither the registry nor the
    // tick changes.
    EXPECT_FALSE(rootValue(u"RegAudio").has_value());
    EXPECT_FALSE(rootValue(u"RegLAN01").has_value());
    EXPECT_EQ(tick(DeviceId::LAN01), 0);
    EXPECT_TRUE(hardware().empty());
}

TEST_F(DeviceCommandsTest, CheckBoxClickEnablesApplyAndCancelAndSwitchesNothing) {
    // The check boxes belong to a full-series machine; the constructor set up a simple one.
    globalState.SimpleSeries = 0;
    support({DeviceId::Audio});
    for (int box = kFirstDeviceCheckBox; box <= kLastDeviceCheckBox; ++box) {
        SCOPED_TRACE(box);
        // Both buttons are disabled again before every click, so each box has to enable them by
        // itself.
        windowModel().update(&ControlTable::enableWindow, kApplyButton, false);
        windowModel().update(&ControlTable::enableWindow, kCancelButton, false);
        ASSERT_FALSE(clickControl(box).has_value());
        EXPECT_TRUE(windowModel().read(&ControlTable::windowEnabled, kApplyButton));
        EXPECT_TRUE(windowModel().read(&ControlTable::windowEnabled, kCancelButton));
    }
    // The click ticks the box, yet the applied state stays 0 (on): ticking alone does not switch
    // the device.
    EXPECT_TRUE(windowModel().read(&ControlTable::checked, 1038));
    EXPECT_TRUE(hardware().empty());
    EXPECT_EQ(applied(DeviceId::Audio), 0);
}

}  // namespace
}  // namespace nelvo::test
