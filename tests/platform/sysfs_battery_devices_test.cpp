#include "platform/linux/sysfs_battery_devices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "hardware/battery_query.h"
#include "platform/ports/platform.h"
#include "support/temp_folder.h"

namespace nelvo {
namespace {

namespace fs = std::filesystem;
using Attributes = std::map<std::string, std::string>;

// A power-supply class folder built by the test.
class SysfsBatteryDevicesTest : public ::testing::Test {
protected:
    void supply(const std::string& name, const Attributes& attributes) {
        fs::create_directories(dir_.path() / name);
        for (const auto& [key, value] : attributes) std::ofstream(dir_.path() / name / key) << value << "\n";
    }
    // A laptop battery that counts energy, discharging.
    static Attributes energyBattery() {
        return {{"type", "Battery"},
                {"present", "1"},
                {"status", "Discharging"},
                {"technology", "Li-ion"},
                {"energy_full_design", "48000000"},
                {"energy_full", "44000000"},
                {"energy_now", "35200000"},
                {"voltage_now", "11100000"},
                {"power_now", "9000000"},
                {"model_name", "DELL 4T7JN98"},
                {"manufacturer", "SMP"}};
    }

    test::TempFolder dir_{"sysfs", test::TempFolder::Enter::Yes};
    SysfsBatteryDevices devices_{dir_.path()};
};

TEST_F(SysfsBatteryDevicesTest, EnergyBattery) {
    supply("AC", {{"type", "Mains"}, {"online", "0"}});
    supply("BAT0", energyBattery());
    ASSERT_EQ(devices_.queryTag(0), 1u);
    EXPECT_EQ(devices_.queryTag(1), std::nullopt);

    BatteryInformation info;
    ASSERT_TRUE(devices_.queryInformation(0, 1, info));
    EXPECT_EQ(info.capabilities, BatteryInformation::kSystemBattery);
    EXPECT_EQ(info.chemistry, (std::array<uint8_t, 4>{'L', 'I', 'O', 'N'}));
    EXPECT_EQ(info.designedCapacity, 48000u);
    EXPECT_EQ(info.fullChargedCapacity, 44000u);

    BatteryStatus status;
    ASSERT_TRUE(devices_.queryStatus(0, 1, status));
    EXPECT_EQ(status.powerState, BatteryStatus::kDischarging);
    EXPECT_EQ(status.capacity, 35200u);
    EXPECT_EQ(status.voltage, 11100u);
    EXPECT_EQ(status.rate, -9000);

    std::u16string text;
    ASSERT_TRUE(devices_.queryText(0, 1, BatteryText::DeviceName, text));
    EXPECT_EQ(text, u"DELL 4T7JN98");
    ASSERT_TRUE(devices_.queryText(0, 1, BatteryText::ManufactureName, text));
    EXPECT_EQ(text, u"SMP");
}

TEST_F(SysfsBatteryDevicesTest, ChargeBatteryIsConvertedWithTheDesignVoltage) {
    supply("BAT0", {{"status", "Charging"},
                    {"charge_full_design", "4000000"},
                    {"charge_full", "3600000"},
                    {"charge_now", "1800000"},
                    {"voltage_min_design", "11100000"},
                    {"voltage_now", "12000000"},
                    {"current_now", "-1000000"},  // some drivers sign it
                    {"capacity_level", "Critical"}});
    BatteryInformation info;
    ASSERT_TRUE(devices_.queryInformation(0, 1, info));
    EXPECT_EQ(info.designedCapacity, 44400u);
    EXPECT_EQ(info.fullChargedCapacity, 39960u);
    EXPECT_EQ(info.chemistry, (std::array<uint8_t, 4>{}));  // no technology given
    BatteryStatus status;
    ASSERT_TRUE(devices_.queryStatus(0, 1, status));
    EXPECT_EQ(status.capacity, 19980u);
    EXPECT_EQ(status.rate, 12000);  // the status decides the sign
    EXPECT_EQ(status.powerState,
              BatteryStatus::kCharging | BatteryStatus::kPowerOnLine | BatteryStatus::kCritical);
    std::u16string text = u"kept";
    EXPECT_FALSE(devices_.queryText(0, 1, BatteryText::DeviceName, text));  // no model_name
}

TEST_F(SysfsBatteryDevicesTest, PercentOnlyBatteryIsRelative) {
    supply("BAT0", {{"capacity", "57"}, {"status", "Full"}, {"scope", "Device"}});
    BatteryInformation info;
    ASSERT_TRUE(devices_.queryInformation(0, 1, info));
    EXPECT_EQ(info.capabilities, BatteryInformation::kCapacityRelative);  // and not a system battery
    EXPECT_EQ(info.fullChargedCapacity, 100u);
    BatteryStatus status;
    ASSERT_TRUE(devices_.queryStatus(0, 1, status));
    EXPECT_EQ(status.capacity, 57u);
    EXPECT_EQ(status.powerState, BatteryStatus::kPowerOnLine);
}

TEST_F(SysfsBatteryDevicesTest, SlotsTagsAndOrder) {
    EXPECT_EQ(devices_.queryTag(0), std::nullopt);  // no battery device at all
    supply("BAT10", {{"present", "1"}, {"model_name", "ten"}});
    supply("BAT2", {{"present", "0"}});
    supply("BAT0", {{"model_name", "zero"}});  // no "present": present
    supply("ACAD", {{"present", "1"}});
    EXPECT_EQ(devices_.queryTag(0), 1u);
    EXPECT_EQ(devices_.queryTag(1), 0u);  // empty slot
    EXPECT_EQ(devices_.queryTag(2), 1u);
    EXPECT_EQ(devices_.queryTag(3), std::nullopt);

    std::u16string text;
    ASSERT_TRUE(devices_.queryText(2, 1, BatteryText::DeviceName, text));
    EXPECT_EQ(text, u"ten");
    // Queries under a tag that is not the slot's fail.
    BatteryInformation info;
    EXPECT_FALSE(devices_.queryInformation(1, 1, info));
    EXPECT_FALSE(devices_.queryInformation(0, 2, info));
    EXPECT_FALSE(devices_.queryText(1, 0, BatteryText::DeviceName, text));

    supply("BAT3", {{"present", "yes"}});  // unreadable as a number
    EXPECT_EQ(devices_.queryTag(2), std::nullopt);
}

TEST_F(SysfsBatteryDevicesTest, QueryBatteryReadsTheFirstBatteryThroughIt) {
    supply("BAT0", energyBattery());
    supply("BAT1", {{"model_name", "second"}});
    Platform p;
    p.batteryDevices = &devices_;
    Platform* previous = &platform();
    setPlatform(&p);
    BatteryRecord record;
    int32_t count = 0;
    queryBattery(record, count);
    setPlatform(previous);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(std::u16string(record.deviceName), u"DELL 4T7JN98");
    EXPECT_EQ(std::u16string(record.chemistry), u"LION");
    EXPECT_EQ(record.fullChargedCapacity, 44000u);
    EXPECT_EQ(record.remainingCapacity, 35200u);
    EXPECT_EQ(record.voltage, 11100u);
    EXPECT_EQ(record.capacityUnit, kCapacityUnitAbsolute);
}

}  // namespace
}  // namespace nelvo
