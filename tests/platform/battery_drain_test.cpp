/*
 * Checks the simulated battery at two levels. The first tests drive BatteryDrain directly with
 * made-up tick values: restart sets the starting point, and each advance then changes the same
 * BatteryConfig in place. The fixture tests put a SimMachine over a virtual clock, so time passes
 * only when a test advances it, and compare what the power status, the embedded controller
 * registers and battery() report. Both levels rest on the same rates: 144 s per per cent down, 72
 * s up.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/sim/battery_drain.h"
#include "platform/sim/sim_machine.h"
#include "platform/sim/virtual_clock.h"
#include "support/temp_folder.h"

namespace nelvo {
namespace {

constexpr uint32_t kMinute = 60u * 1000u;
constexpr uint32_t kHour = 60u * kMinute;

// Leaving lifetime out means it is unknown, which the model later replaces with its own estimate;
// a given value stands for one set by hand and is scaled instead.
BatteryConfig onBattery(int percent, std::optional<uint32_t> lifetime = std::nullopt) {
    BatteryConfig b;
    b.ac = AcLine::Offline;
    b.percent = percent;
    b.lifetime = lifetime;
    return b;
}

TEST(BatteryDrainTest, PercentMovesInWholeStepsWithTime) {
    struct Case {
        const char* name;
        AcLine ac;
        bool charging;
        int startPercent;
        uint32_t elapsedMs;
        int percent;
        bool chargingAfter;
    };
    const Case cases[] = {
        // A full battery lasts four hours: 144 s per per cent.
        {"drain holds within a step", AcLine::Offline, false, 50, 143'000, 50, false},
        {"drain one step", AcLine::Offline, false, 50, 144'000, 49, false},
        {"drain one hour", AcLine::Offline, false, 100, kHour, 75, false},
        {"drain stops at empty", AcLine::Offline, false, 10, 5 * kHour, 0, false},
        // Charging on battery power does not fill it.
        {"charging flag on battery drains", AcLine::Offline, true, 50, 144'000, 49, true},
        // Two hours from empty to full: 72 s per per cent.
        {"charge holds within a step", AcLine::Online, true, 50, 71'000, 50, true},
        {"charge one step", AcLine::Online, true, 50, 72'000, 51, true},
        {"charge one hour", AcLine::Online, true, 0, kHour, 50, true},
        {"charge ends at full", AcLine::Online, true, 90, kHour, 100, false},
        {"mains without charging holds", AcLine::Online, false, 50, kHour, 50, false},
        {"unknown line holds", AcLine::Unknown, false, 50, kHour, 50, false},
    };
    // Each case gets a new drain, so no part of a step carries over. Starting at tick 5000 rather
    // than 0 shows that only the time since restart counts. For one hour of drain, 3600 s / 144 s
    // gives 25 steps, so 100 becomes 75; charging from 90 would gain 50 but is held at 100, and
    // that clears the charging flag.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BatteryConfig b;
        b.ac = c.ac;
        b.charging = c.charging;
        b.percent = c.startPercent;
        BatteryDrain drain;
        drain.restart(5000, b);
        drain.advance(5000 + c.elapsedMs, b);
        EXPECT_EQ(b.percent, c.percent);
        EXPECT_EQ(b.charging, c.chargingAfter);
    }
}

// A 10 s look is far shorter than a 144 s step, so the time left over from each look must be kept
// or the percent would never move.
TEST(BatteryDrainTest, ManySmallLooksAddUpLikeOneLongOne) {
    BatteryConfig b = onBattery(80);
    BatteryDrain drain;
    // Starts just below a wrap of the tick count.
    uint32_t tick = 0xFFFFFFFFu - 30'000;
    drain.restart(tick, b);
    // The fourth look carries the tick past 0xFFFFFFFF to 9999, so elapsed time has to come from
    // unsigned subtraction. The 360 looks make 3600 s, or 25 steps: 80 becomes 55.
    for (int i = 0; i < 360; ++i) drain.advance(tick += 10'000, b);  // an hour in 10 s looks
    EXPECT_EQ(b.percent, 55);
}

TEST(BatteryDrainTest, LifetimeFollowsThePercentOnBattery) {
    // Unknown: stays unknown until the percent moves, then the estimate from
    // the charge (144 s per per cent).
    BatteryConfig b = onBattery(50);
    BatteryDrain drain;
    drain.restart(0, b);
    drain.advance(100'000, b);
    EXPECT_FALSE(b.lifetime.has_value());
    drain.advance(144'000, b);
    ASSERT_TRUE(b.lifetime.has_value());
    EXPECT_EQ(*b.lifetime, 49u * 144u);

    // Set by hand: holds until the percent moves, then scales with it.
    b = onBattery(50, 3600);
    drain.restart(0, b);
    drain.advance(143'000, b);
    EXPECT_EQ(b.lifetime, 3600u);
    // Ticks are absolute, so this is ten steps since the restart, the 143 s already looked at
    // included. The lifetime goes from 3600 to 3600 * 40 / 50 = 2880 s.
    drain.advance(10 * 144'000, b);
    EXPECT_EQ(b.percent, 40);
    EXPECT_EQ(b.lifetime, 3600u * 40 / 50);
}

TEST(BatteryDrainTest, AnEstimatedLifetimeFollowsAPercentSetByHand) {
    BatteryConfig b = onBattery(80);
    BatteryDrain drain;
    drain.restart(0, b);
    drain.advance(144'000, b);
    EXPECT_EQ(b.lifetime, 79u * 144u);
    b.percent = 50;  // as `battery percent 50` does
    // The config still holds the old estimate, 79 * 144 = 11376 s. Scaled like a value set by hand
    // it would become 11148 s at 49 per cent; the test wants a new estimate, 7056 s, so an
    // estimate has to stay known as one across a restart.
    drain.restart(144'000, b);
    drain.advance(2 * 144'000, b);
    EXPECT_EQ(b.percent, 49);
    EXPECT_EQ(b.lifetime, 49u * 144u);
}

TEST(BatteryDrainTest, AbsentOrUnknownBatteryDoesNotMove) {
    BatteryConfig absent = onBattery(50);
    absent.present = false;
    BatteryConfig unknown = onBattery(50);
    unknown.percent.reset();
    BatteryDrain drain;
    for (BatteryConfig* b : {&absent, &unknown}) {
        BatteryConfig before = *b;
        drain.restart(0, *b);
        // advance returns false when it changed nothing, even after an hour that would take 25 per
        // cent from a battery that is present and known.
        EXPECT_FALSE(drain.advance(kHour, *b));
        EXPECT_EQ(b->percent, before.percent);
        EXPECT_EQ(b->lifetime, before.lifetime);
    }
}

// The registers start in step with the config: 1028 holds the full-charge capacity, 1078 the
// remaining charge (80 per cent of 4400 is 3520) and 1076 the current. Tests build the machine
// themselves, so they can still change config first.
class SimMachineBatteryTest : public ::testing::Test {
protected:
    SimMachineBatteryTest() {
        config.battery.ac = AcLine::Offline;
        config.battery.percent = 80;
        config.ecRegisters = {{1028, 4400}, {1076, 0}, {1078, 3520}};
    }
    MachineConfig config;
    VirtualClock clock{1000};
    test::TempFolder temp_{"battery-drain"};
    std::filesystem::path folder = temp_.path();
};

TEST_F(SimMachineBatteryTest, StatusDrainsWithTheClockAndKeepsTheRegistersInStep) {
    SimMachine m(config, clock, folder);
    clock.advance(kHour);
    SystemPowerStatus s;
    ASSERT_TRUE(m.read(s));
    EXPECT_EQ(s.batteryLifePercent, 55);
    EXPECT_EQ(s.batteryLifeTime, 55u * 144u);
    EXPECT_EQ(m.readEC(1078, 1), 4400u * 55 / 100);
    EXPECT_EQ(m.battery().percent, 55);
}

TEST_F(SimMachineBatteryTest, SettingTheBatteryRestartsTheModelFromThere) {
    SimMachine m(config, clock, folder);
    clock.advance(30 * kMinute);
    // The half hour before would have cost 12 whole steps; setting the percent drops them, so the
    // next read gives exactly 90.
    m.setBatteryPercent(90);  // time before this no longer counts
    SystemPowerStatus s;
    ASSERT_TRUE(m.read(s));
    EXPECT_EQ(s.batteryLifePercent, 90);

    // Plugged in and charging: 72 s per per cent, charging ends at full.
    m.setAcLine(AcLine::Online);
    m.setBatteryCharging(true);
    m.setRegister(1076, 2200, true);
    clock.advance(5 * 72'000);
    ASSERT_TRUE(m.read(s));
    EXPECT_EQ(s.batteryLifePercent, 95);
    EXPECT_EQ(s.batteryFlag, 1 | SystemPowerStatus::kChargingFlag);
    EXPECT_EQ(m.readEC(1076, 1), 2200u);
    // From 95 an hour would add 50, so the charge stops at 100. Reaching full also has to clear
    // the charging flag, zero the current in 1076 and bring 1078 up to the capacity.
    clock.advance(kHour);
    ASSERT_TRUE(m.read(s));
    EXPECT_EQ(s.batteryLifePercent, 100);
    EXPECT_EQ(s.batteryFlag, 1);
    EXPECT_EQ(m.readEC(1076, 1), 0u);
    EXPECT_EQ(m.readEC(1078, 1), 4400u);
}

TEST_F(SimMachineBatteryTest, PluggingInChargesAndUnpluggingStopsTheCharge) {
    SimMachine m(config, clock, folder);
    SystemPowerStatus s;
    m.setAcLine(AcLine::Online);
    ASSERT_TRUE(m.read(s));
    EXPECT_EQ(s.batteryFlag & SystemPowerStatus::kChargingFlag, SystemPowerStatus::kChargingFlag);
    EXPECT_EQ(m.readEC(1076, 1), 4400u / 2) << "a charger at half the full-charge capacity";

    m.setAcLine(AcLine::Offline);
    ASSERT_TRUE(m.read(s));
    EXPECT_EQ(s.batteryFlag & SystemPowerStatus::kChargingFlag, 0);

    // A current set by hand is kept; a full battery is not charged.
    m.setRegister(1076, 1500, true);
    m.setAcLine(AcLine::Online);
    EXPECT_EQ(m.readEC(1076, 1), 1500u);
    m.setAcLine(AcLine::Offline);
    m.setBatteryPercent(100);
    m.setAcLine(AcLine::Online);
    EXPECT_FALSE(m.battery().charging);
}

}  // namespace
}  // namespace nelvo
