// Switching one device: the read-modify-write of its register, the applied
// state that makes repeated requests free, the network switches' order and
// waits, and the arming of the two timed panel cut-offs.
#include "devices/device_switching.h"

#include <thread>

#include "devices/device_fixture.h"
#include "platform/sim/virtual_clock.h"
#include "devices/devices_state.h"

namespace nelvo::test {
namespace {

using DeviceSwitchingTest = DeviceFixture;

TEST_F(DeviceSwitchingTest, AudioBitIsReadModifyWriteWithMarkBit) {
    support({DeviceId::Audio});
    fake.vesk.registers[kAudioReg] = 0x13;
    setDeviceState(DeviceId::Audio, 1, false);
    setDeviceState(DeviceId::Audio, 0, false);
    EXPECT_EQ(ecWrites(), (std::vector<std::string>{ec(kAudioReg, 0x97), ec(kAudioReg, 0x93)}));
    EXPECT_EQ(applied(DeviceId::Audio), 0);
}

TEST_F(DeviceSwitchingTest, EachRegisterFeatureDrivesItsOwnBit) {
    struct Case {
        DeviceId id;
        unsigned reg;
        unsigned off;  // written from 0x00 when switched off
    };
    const Case cases[] = {{DeviceId::LVDS03, kLvdsReg, 0x88},
                          {DeviceId::Audio, kAudioReg, 0x84},
                          {DeviceId::VID, kVidReg, 0x81},
                          {DeviceId::LAN02, kLanReg, 0x82}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.id));
        support({c.id});
        fake.vesk.registers[c.reg] = 0x00;
        fake.trace_.clear();
        setDeviceState(c.id, 1, false);
        // Other bits of the byte survive the switch back on.
        fake.vesk.registers[c.reg] |= 0x40;
        setDeviceState(c.id, 0, false);
        EXPECT_EQ(ecWrites(), (std::vector<std::string>{ec(c.reg, c.off), ec(c.reg, 0xC0)}));
    }
}

TEST_F(DeviceSwitchingTest, AppliedStateMakesRepeatsFreeAndReapplyWritesItAgain) {
    support({DeviceId::Audio});
    fake.vesk.registers[kAudioReg] = 0x00;
    setDeviceState(DeviceId::Audio, 0, false);  // already on: nothing
    EXPECT_TRUE(ecWrites().empty());

    setDeviceState(DeviceId::Audio, 1, false);
    setDeviceState(DeviceId::Audio, 1, false);
    EXPECT_EQ(ecWrites().size(), 1u);

    // The register lost the bit (a resume): reapply writes the last applied
    // state whatever the request says.
    fake.vesk.registers[kAudioReg] = 0x00;
    fake.trace_.clear();
    setDeviceState(DeviceId::Audio, 0, true);
    EXPECT_EQ(ecWrites(), (std::vector<std::string>{ec(kAudioReg, 0x84)}));
    EXPECT_EQ(applied(DeviceId::Audio), 1);
}

TEST_F(DeviceSwitchingTest, UnsupportedFeatureIgnoresEveryRequest) {
    // LAN01 counts only while LANall is not supported.
    support({DeviceId::LAN01, DeviceId::LANall});
    setDeviceState(DeviceId::Audio, 1, false);
    setDeviceState(DeviceId::LAN01, 1, false);
    setDeviceState(DeviceId::LAN01, 1, true);
    EXPECT_TRUE(hardware().empty());
    EXPECT_EQ(applied(DeviceId::Audio), 0);
    EXPECT_EQ(applied(DeviceId::LAN01), 0);
}

TEST_F(DeviceSwitchingTest, OpticalDriveHasNoHardwareAction) {
    support({DeviceId::ODD});
    setDeviceState(DeviceId::ODD, 1, false);
    EXPECT_TRUE(hardware().empty());
    EXPECT_EQ(applied(DeviceId::ODD), 1);
}

// The network switches on the virtual clock, on a thread of their own, so the
// test sees what has happened at each moment of the waits.
class LanSwitchTest : public DeviceFixture {
protected:
    LanSwitchTest() { clock.setInstantSleeps(false); }

    // Starts the switch and waits until it sleeps on the clock.
    std::thread start(DeviceId id, int state) {
        std::thread t([=] { setDeviceState(id, state, false); });
        EXPECT_TRUE(clock.waitForSleepers(1));
        return t;
    }
    VirtualClock& clock = fake.clock;
    const uint32_t start_ = clock.tickCount();
};

TEST_F(LanSwitchTest, Lan01OffTakesInterfacesDownBeforeTheCutBit) {
    support({DeviceId::LAN01});
    fake.vesk.registers[kLanReg] = 0x05;
    std::thread t = start(DeviceId::LAN01, 1);
    EXPECT_EQ(hardware(), (std::vector<std::string>{"SetLong 2 0"}));
    clock.advance(499);
    EXPECT_EQ(clock.sleepers(), 1u);
    EXPECT_EQ(hardware().size(), 1u);
    clock.advance(1);
    t.join();
    // (0x05 | 0x80) with bit 0x02 cleared, then the bit set.
    EXPECT_EQ(fake.trace(), (std::vector<std::string>{"wait cursor", "SetLong 2 0", ec(kLanReg, 0x87),
                                                      "arrow cursor"}));
    EXPECT_EQ(applied(DeviceId::LAN01), 1);
}

TEST_F(LanSwitchTest, Lan01OnClearsTheBitThenWaitsTaskWaitAndTwoSeconds) {
    support({DeviceId::LAN01});
    deviceFeature(DeviceId::LAN01).appliedState = 1;
    fake.vesk.registers[kLanReg] = 0x87;
    std::thread t = start(DeviceId::LAN01, 0);
    EXPECT_EQ(hardware(), (std::vector<std::string>{ec(kLanReg, 0x85)}));
    clock.advance(500);  // TaskWaitSec done; the 2000 ms wait follows
    EXPECT_TRUE(clock.waitForSleepers(1));
    clock.advance(1999);
    EXPECT_EQ(clock.sleepers(), 1u);
    EXPECT_EQ(hardware().size(), 1u);
    clock.advance(1);
    t.join();
    EXPECT_EQ(fake.trace(), (std::vector<std::string>{"wait cursor", ec(kLanReg, 0x85), "SetLong 2 1",
                                                      "arrow cursor"}));
    EXPECT_EQ(clock.tickCount(), start_ + 2500u);
}

TEST_F(LanSwitchTest, LanAllOnWaitsOnlyTaskWait) {
    support({DeviceId::LANall});
    deviceFeature(DeviceId::LANall).appliedState = 1;
    fake.vesk.registers[kLanReg] = 0x82;
    std::thread t = start(DeviceId::LANall, 0);
    clock.advance(500);
    t.join();
    EXPECT_EQ(hardware(), (std::vector<std::string>{ec(kLanReg, 0x80), "SetLong 2 1"}));
    EXPECT_EQ(clock.tickCount(), start_ + 500u);
}

TEST_F(DeviceSwitchingTest, LanWaitCursorCoversARequestThatDoesNothing) {
    support({DeviceId::LAN01});
    setDeviceState(DeviceId::LAN01, 0, false);  // already on
    setDeviceState(DeviceId::LANall, 1, false);  // not supported
    EXPECT_EQ(fake.trace(), (std::vector<std::string>{"wait cursor", "arrow cursor", "wait cursor",
                                                      "arrow cursor"}));
}

TEST_F(DeviceSwitchingTest, NegativeTaskWaitCountsAsNoWait) {
    support({DeviceId::LANall});
    globalState.TaskWaitSec = -1;
    const uint32_t before = fake.clock.tickCount();
    setDeviceState(DeviceId::LANall, 1, false);
    EXPECT_EQ(fake.clock.tickCount(), before);
    EXPECT_EQ(hardware(), (std::vector<std::string>{"SetLong 2 0", ec(kLanReg, 0x82)}));
}

// During the shutdown all waits share one short budget, so the restore ends
// before a session manager gives up on the program, even with 30 s options.
TEST_F(DeviceSwitchingTest, ShutdownWaitsShareOneShortBudget) {
    support({DeviceId::LAN01});
    globalState.TaskWaitSec = 30000;
    auto switchOn = [] {
        deviceFeature(DeviceId::LAN01).appliedState = 1;
        setDeviceState(DeviceId::LAN01, 0, false);
    };
    const uint32_t start = fake.clock.tickCount();
    startExitWaitBudget();
    switchOn();
    EXPECT_EQ(fake.clock.tickCount() - start, kExitWaitBudgetMs) << "cut to the budget";
    switchOn();
    EXPECT_EQ(fake.clock.tickCount() - start, kExitWaitBudgetMs) << "nothing left for the second step";
    // The network is brought back all the same.
    EXPECT_EQ(fake.count("SetLong 2 1"), 2);

    endExitWaitBudget();
    const uint32_t again = fake.clock.tickCount();
    switchOn();
    EXPECT_EQ(fake.clock.tickCount() - again, 30000u + 2000u) << "outside the shutdown the options hold";
}

TEST_F(DeviceSwitchingTest, ArmingOneTimedCutOffDisarmsTheOther) {
    support({DeviceId::LVDS10, DeviceId::LongBattery});
    devicesState().deferDefault = 1;
    devicesState().deferLongB = 1;
    setDeviceState(DeviceId::LVDS10, 1, false);
    EXPECT_EQ(devicesState().defaultCutEnabled.load(), 1);
    EXPECT_EQ(devicesState().deferDefault.load() + devicesState().deferLongB.load(), 0);

    devicesState().deferDefault = 1;
    setDeviceState(DeviceId::LongBattery, 1, false);
    EXPECT_EQ(devicesState().longBatteryEnabled.load(), 1);
    EXPECT_EQ(devicesState().defaultCutEnabled.load(), 0);
    EXPECT_EQ(devicesState().deferDefault.load(), 0);
    // The other feature's applied state stays: LVDS10 still counts as off.
    EXPECT_EQ(applied(DeviceId::LVDS10), 1);

    // So arming LVDS10 again needs a switch on first; reapply re-arms it.
    setDeviceState(DeviceId::LVDS10, 1, true);
    EXPECT_EQ(devicesState().defaultCutEnabled.load(), 1);
    EXPECT_EQ(devicesState().longBatteryEnabled.load(), 0);
    EXPECT_TRUE(hardware().empty());
}

TEST_F(DeviceSwitchingTest, DisarmingTheIdleCutOffSwitchesACutPanelOn) {
    support({DeviceId::LVDS10, DeviceId::LongBattery});
    std::vector<int> steps;
    setPanelCutStepHook([&](int cut) { steps.push_back(cut); });
    setDeviceState(DeviceId::LVDS10, 1, false);
    setDeviceState(DeviceId::LVDS10, 0, false);
    EXPECT_EQ(devicesState().defaultCutEnabled.load(), 0);
    EXPECT_EQ(steps, (std::vector<int>{0}));

    // Disarming the long-battery mode leaves the panel to the wake check.
    setDeviceState(DeviceId::LongBattery, 1, false);
    setDeviceState(DeviceId::LongBattery, 0, false);
    EXPECT_EQ(devicesState().longBatteryEnabled.load(), 0);
    EXPECT_EQ(steps.size(), 1u);
}

}  // namespace
}  // namespace nelvo::test
