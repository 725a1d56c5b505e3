#include "platform/linux/sysfs_power_status.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/linux/host_battery_figures.h"
#include "platform/sim/virtual_clock.h"
#include "support/temp_folder.h"

namespace nelvo {
namespace {

namespace fs = std::filesystem;
using Attributes = std::map<std::string, std::string>;
using Supplies = std::vector<std::pair<std::string, Attributes>>;
constexpr uint32_t kNoTime = SystemPowerStatus::kUnknownLifeTime;
constexpr uint8_t kUnknown = SystemPowerStatus::kUnknown;

void writeSupplies(const test::TempFolder& dir, const Supplies& supplies) {
    for (const auto& [name, attributes] : supplies) {
        dir.folder(name);
        for (const auto& [key, value] : attributes) dir.write(fs::path(name) / key, value + "\n");
    }
}

Attributes mains(const char* online) { return {{"type", "Mains"}, {"online", online}}; }

// A battery that counts energy: now and full in Wh, the draw in W.
Attributes energyBattery(const char* status, const char* nowUwh, const char* fullUwh, const char* powerUw) {
    return {{"type", "Battery"}, {"present", "1"},        {"status", status},
            {"energy_now", nowUwh}, {"energy_full", fullUwh}, {"power_now", powerUw}};
}

struct Case {
    const char* name;
    Supplies supplies;
    uint8_t acLine, flag, percent;
    uint32_t life, fullLife;
};

class SysfsPowerStatusCases : public ::testing::TestWithParam<Case> {};

TEST_P(SysfsPowerStatusCases, Reads) {
    const Case& c = GetParam();
    test::TempFolder dir("power-supply");
    writeSupplies(dir, c.supplies);
    SysfsPowerStatus source(dir.path());
    SystemPowerStatus status;
    ASSERT_TRUE(source.read(status));
    EXPECT_EQ(status.acLineStatus, c.acLine);
    EXPECT_EQ(status.batteryFlag, c.flag);
    EXPECT_EQ(status.batteryLifePercent, c.percent);
    EXPECT_EQ(status.batteryLifeTime, c.life);
    EXPECT_EQ(status.batteryFullLifeTime, c.fullLife);
}

const Case kCases[] = {
    // 35.2 of 44 Wh at 9 W: 80 %, 14080 s left, 17600 s from full.
    {"OneBatteryDischarging",
     {{"AC", mains("0")}, {"BAT0", energyBattery("Discharging", "35200000", "44000000", "9000000")}},
     0, 1, 80, 14080, 17600},
    // The second battery idles (ThinkPads drain one at a time) and gives no draw.
    {"TwoBatteriesAreSummed",
     {{"AC", mains("0")},
      {"BAT0", energyBattery("Discharging", "20000000", "40000000", "10000000")},
      {"BAT1", {{"type", "Battery"}, {"status", "Unknown"}, {"energy_now", "10000000"}, {"energy_full", "20000000"}}}},
     0, 0, 50, 10800, 21600},
    {"NoBatteryOnMains", {{"AC", mains("1")}}, 1, 128, kUnknown, kNoTime, kNoTime},
    // A desktop or a virtual machine: no power supply at all, or only a mouse's battery.
    {"NoSupplyIsMains", {}, 1, 128, kUnknown, kNoTime, kNoTime},
    {"OnlyADeviceBatteryIsMains",
     {{"hidpp_battery_0", {{"type", "Battery"}, {"scope", "Device"}, {"status", "Discharging"}, {"capacity", "40"}}}},
     1, 128, kUnknown, kNoTime, kNoTime},
    // A line supply that cannot be read leaves it unknown.
    {"UnreadableMainsWithoutBattery", {{"AC", {{"type", "Mains"}, {"online", "?"}}}}, kUnknown, 128, kUnknown,
     kNoTime, kNoTime},
    // A charge limit holds the battery below full: on mains power.
    {"NotChargingWithoutMainsSupply", {{"BAT0", energyBattery("Not charging", "32000000", "40000000", "0")}},
     1, 1, 80, kNoTime, kNoTime},
    {"CapacityAboveHundredIsClamped",
     {{"AC", mains("1")}, {"BAT0", {{"type", "Battery"}, {"status", "Full"}, {"capacity", "104"}}}},
     1, 1, 100, kNoTime, kNoTime},
    // The percent falls back to "capacity"; the time left needs no full figure.
    {"MissingEnergyFull",
     {{"AC", mains("0")},
      {"BAT0", {{"type", "Battery"}, {"status", "Discharging"}, {"energy_now", "10000000"}, {"power_now", "5000000"},
                {"capacity", "42"}}}},
     0, 0, 42, 7200, kNoTime},
    // "Unknown" is no charging; without a mains supply nothing says where the power comes from.
    {"UnknownStatusWithoutMainsSupply",
     {{"BAT0", energyBattery("Unknown", "30000000", "40000000", "0")}}, kUnknown, 1, 75, kNoTime, kNoTime},
    // µAh and a signed current, no voltage needed for the ratios.
    {"ChargeOnly",
     {{"AC", mains("0")},
      {"BAT0", {{"type", "Battery"}, {"status", "Discharging"}, {"charge_now", "1800000"}, {"charge_full", "3600000"},
                {"current_now", "-1000000"}}}},
     0, 0, 50, 6480, 12960},
    // 20 Wh + 2 Ah at 10 V = 40 Wh of 80 Wh; 10 W + 0 A.
    {"EnergyAndChargeBatteriesMixed",
     {{"AC", mains("0")},
      {"BAT0", energyBattery("Discharging", "20000000", "40000000", "10000000")},
      {"BAT1", {{"type", "Battery"}, {"status", "Unknown"}, {"charge_now", "2000000"}, {"charge_full", "4000000"},
                {"voltage_min_design", "10000000"}, {"current_now", "0"}}}},
     0, 0, 50, 14400, 28800},
    {"ChargingOnMains",
     {{"AC", mains("1")}, {"BAT0", energyBattery("Charging", "10000000", "40000000", "20000000")}},
     1, 2 | 8, 25, kNoTime, kNoTime},
    // A USB-C charger is mains power too, and one online supply is enough.
    {"UsbChargerOnline",
     {{"AC", mains("0")}, {"ucsi-source-psy-USBC000:001", {{"type", "USB"}, {"online", "1"}}},
      {"BAT0", energyBattery("Discharging", "20000000", "40000000", "8000000")}},
     1, 0, 50, kNoTime, kNoTime},
    {"NoMainsSupplyButCharging", {{"BAT0", energyBattery("Charging", "39000000", "40000000", "1000000")}},
     1, 1 | 8, 98, kNoTime, kNoTime},
    {"NoMainsSupplyDischarging", {{"BAT0", energyBattery("Discharging", "1000000", "40000000", "10000000")}},
     0, 2 | 4, 3, 360, 14400},
    {"NoDrawGivesNoTime", {{"AC", mains("0")}, {"BAT0", energyBattery("Discharging", "20000000", "40000000", "0")}},
     0, 0, 50, kNoTime, kNoTime},
    // A mouse's battery is no system battery, whatever it says.
    {"DeviceScopeBatteryIgnored",
     {{"AC", mains("1")},
      {"hidpp_battery_0", {{"type", "Battery"}, {"scope", "Device"}, {"status", "Discharging"}, {"capacity", "4"}}}},
     1, 128, kUnknown, kNoTime, kNoTime},
    {"EmptySlotIgnored",
     {{"AC", mains("1")}, {"BAT0", {{"type", "Battery"}, {"present", "0"}, {"capacity", "0"}}}},
     1, 128, kUnknown, kNoTime, kNoTime},
    // Garbage in every figure: a battery that tells nothing, never a charging one.
    {"UnreadableFigures",
     {{"AC", {{"type", "Mains"}, {"online", "yes"}}},
      {"BAT0", {{"type", "Battery"}, {"status", "\xff\xfe"}, {"energy_now", "-5"}, {"energy_full", "0"},
                {"capacity", "n/a"}}}},
     kUnknown, kUnknown, kUnknown, kNoTime, kNoTime},
};

INSTANTIATE_TEST_SUITE_P(Supplies, SysfsPowerStatusCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A kernel without the power-supply class has no supply: mains. A class
// "folder" that is a file cannot be read.
TEST(SysfsPowerStatus, MissingClassFolderIsMainsAFileCannotBeRead) {
    test::TempFolder dir("power-supply");
    SystemPowerStatus status;
    ASSERT_TRUE(SysfsPowerStatus(dir / "missing").read(status));
    EXPECT_EQ(status.acLineStatus, 1);
    EXPECT_EQ(status.batteryFlag, 128);
    dir.write("file", "x\n");
    status.acLineStatus = 1;
    EXPECT_FALSE(SysfsPowerStatus(dir / "file").read(status));
    EXPECT_EQ(status.acLineStatus, kUnknown);
}

// With a clock the time left follows the draw averaged over the last minute,
// not one reading: 40 Wh at 10 W is 4 h; a burst to 40 W for a few seconds
// moves it little, a lasting 20 W brings it to 2 h within the minute.
TEST(SysfsPowerStatus, TimeLeftFollowsTheDrawOfTheLastMinute) {
    test::TempFolder dir("power-supply");
    VirtualClock clock(5000);
    SysfsPowerStatus source(dir.path(), &clock);
    SysfsPowerStatus instant(dir.path());
    auto draw = [&](const char* microwatts) {
        writeSupplies(dir, {{"AC", mains("0")}, {"BAT0", energyBattery("Discharging", "40000000", "80000000", microwatts)}});
    };
    auto hoursLeft = [&](SysfsPowerStatus& s) {
        SystemPowerStatus status;
        EXPECT_TRUE(s.read(status));
        return status.batteryLifeTime == kNoTime ? -1.0 : status.batteryLifeTime / 3600.0;
    };
    // Each step: the draw for `seconds`, read every 2 s; the time left then.
    struct Step {
        const char* microwatts;
        uint32_t seconds;
        double hours, instantHours;
    };
    const Step steps[] = {
        {"10000000", 60, 4.0, 4.0},
        {"40000000", 4, 3.33, 1.0},   // a burst: (56·10 + 4·40) / 60 = 12 W
        {"10000000", 60, 4.0, 4.0},   // the burst out of the window again
        {"20000000", 30, 2.67, 2.0},  // half a minute at 20 W: 15 W
        {"20000000", 30, 2.0, 2.0},
        {"0", 10, 2.0, -1.0},         // a driver's gap in the figures changes nothing
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.microwatts);
        draw(step.microwatts);
        for (uint32_t t = 0; t < step.seconds; t += 2) {
            clock.advance(2000);
            hoursLeft(source);
        }
        EXPECT_NEAR(hoursLeft(source), step.hours, 0.02);
        EXPECT_NEAR(hoursLeft(instant), step.instantHours, 0.02);
    }
    // Plugged in and out again: the average starts afresh from the new draw.
    writeSupplies(dir, {{"AC", mains("1")}, {"BAT0", energyBattery("Charging", "40000000", "80000000", "5000000")}});
    clock.advance(2000);
    EXPECT_EQ(hoursLeft(source), -1.0);
    draw("40000000");
    clock.advance(2000);
    EXPECT_NEAR(hoursLeft(source), 1.0, 0.02);
}

// An attribute that is a folder, a FIFO or unreadable is a missing value: no
// wait on the FIFO, no exception from the folder.
TEST(SysfsPowerStatus, OddFilesAreMissingValues) {
    test::TempFolder dir("power-supply");
    writeSupplies(dir, {{"AC", mains("0")}, {"BAT0", energyBattery("Discharging", "20000000", "40000000", "5000000")}});
    fs::remove(dir / "BAT0/energy_full");
    dir.folder("BAT0/energy_full");
    fs::remove(dir / "BAT0/power_now");
    ASSERT_EQ(::mkfifo((dir / "BAT0/power_now").c_str(), 0600), 0);
    dir.write("BAT0/capacity", "51\n");
    SystemPowerStatus status;
    ASSERT_TRUE(SysfsPowerStatus(dir.path()).read(status));
    EXPECT_EQ(status.acLineStatus, 0);
    EXPECT_EQ(status.batteryLifePercent, 51);
    EXPECT_EQ(status.batteryLifeTime, kNoTime);
}

class HostBatteryFiguresTest : public ::testing::Test {
protected:
    test::TempFolder dir_{"power-supply"};
};

TEST_F(HostBatteryFiguresTest, SumsTheSystemBatteriesInTensOfMilliwattHours) {
    writeSupplies(dir_, {{"AC", mains("1")},
                         {"BAT0",
                          {{"type", "Battery"}, {"status", "Charging"}, {"energy_full_design", "48000000"},
                           {"energy_full", "44000000"}, {"energy_now", "22000000"}, {"power_now", "15000000"},
                           {"cycle_count", "212"}}},
                         // 4 Ah and 3.6 Ah at a 11.1 V design: 44.4 Wh and 39.96 Wh.
                         {"BAT1",
                          {{"type", "Battery"}, {"status", "Unknown"}, {"charge_full_design", "4000000"},
                           {"charge_full", "3600000"}, {"charge_now", "1800000"}, {"voltage_min_design", "11100000"},
                           {"voltage_now", "12000000"}, {"cycle_count", "35"}}},
                         {"hidpp_battery_0", {{"type", "Battery"}, {"scope", "Device"}, {"energy_full", "9000000"}}}});
    auto figures = readHostBatteryFigures(dir_.path());
    ASSERT_TRUE(figures);
    EXPECT_EQ(figures->designCapacity, 4800u + 4440u);
    EXPECT_EQ(figures->fullCapacity, 4400u + 3996u);
    EXPECT_EQ(figures->remainingCapacity, 2200u + 1998u);
    EXPECT_EQ(figures->chargingPower, 1500u);
    EXPECT_EQ(figures->wearCount, 212u);
    EXPECT_FALSE(figures->nearlyEmpty);
}

TEST_F(HostBatteryFiguresTest, NearlyEmptyAndNotCharging) {
    writeSupplies(dir_, {{"AC", mains("0")}, {"BAT0", energyBattery("Discharging", "1600000", "40000000", "9000000")}});
    auto figures = readHostBatteryFigures(dir_.path());
    ASSERT_TRUE(figures);
    EXPECT_TRUE(figures->nearlyEmpty);  // 4 % on battery
    EXPECT_EQ(figures->chargingPower, 0u);
    EXPECT_EQ(figures->wearCount, 0u);

    writeSupplies(dir_, {{"AC", mains("1")}, {"BAT0", {{"energy_now", "30000000"}, {"capacity_level", "Low"}}}});
    EXPECT_TRUE(readHostBatteryFigures(dir_.path())->nearlyEmpty);  // the firmware's word
    writeSupplies(dir_, {{"BAT0", {{"energy_now", "1000000"}, {"capacity_level", "Normal"}}}});
    EXPECT_FALSE(readHostBatteryFigures(dir_.path())->nearlyEmpty);  // 2.5 % but on mains
}

TEST_F(HostBatteryFiguresTest, NoneWithoutASystemBattery) {
    EXPECT_EQ(readHostBatteryFigures(dir_ / "missing"), std::nullopt);
    writeSupplies(dir_, {{"AC", mains("1")}, {"hid-mouse", {{"type", "Battery"}, {"scope", "Device"}}}});
    EXPECT_EQ(readHostBatteryFigures(dir_.path()), std::nullopt);
}

}  // namespace
}  // namespace nelvo
