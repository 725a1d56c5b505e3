/*
 * Writes small folders of attribute files like those of the kernel's power-supply class and checks
 * what SysfsBatteryDevices makes of them. A caller goes from slot to tag to data: queryTag tells
 * whether a slot holds a battery, and the information, status and text queries then need that slot
 * and its tag. Slots count from 0 over the system batteries alone, and an empty optional marks the
 * end. The files hold millionths (µWh, µAh, µV), the answers thousandths. One test also goes
 * through queryBattery, with the devices plugged into the global platform.
 */
#include "platform/linux/sysfs_battery_devices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/wide_text.h"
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
        // The stream is a temporary, so each file is closed and flushed at the end of its
        // statement, before a query can read it. The newline stands in each file as it does in
        // sysfs, and the parser has to cope with it.
        for (const auto& [key, value] : attributes) std::ofstream(dir_.path() / name / key) << value << "\n";
    }
    // A supply of type Battery.
    void battery(const std::string& name, Attributes attributes) {
        // emplace keeps a "type" the caller has already given.
        attributes.emplace("type", "Battery");
        supply(name, attributes);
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
    // Declared after dir_ because members are built in that order and this one takes its path. The
    // folder is still empty at this point, so the tests rely on supplies being seen that are
    // written after construction.
    SysfsBatteryDevices devices_{dir_.path()};
};

TEST_F(SysfsBatteryDevicesTest, EnergyBattery) {
    supply("AC", {{"type", "Mains"}, {"online", "0"}});
    supply("BAT0", energyBattery());
    // The mains supply takes no slot, so BAT0 is slot 0 although AC is there too.
    ASSERT_EQ(devices_.queryTag(0), 1u);
    EXPECT_EQ(devices_.queryTag(1), std::nullopt);

    BatteryInformation info;
    ASSERT_TRUE(devices_.queryInformation(0, 1, info));
    EXPECT_EQ(info.capabilities, BatteryInformation::kSystemBattery);
    // "Li-ion" is cut down to four capital letters, without the hyphen.
    EXPECT_EQ(info.chemistry, (std::array<uint8_t, 4>{'L', 'I', 'O', 'N'}));
    // 48000000 µWh / 1000 = 48000 mWh.
    EXPECT_EQ(info.designedCapacity, 48000u);
    EXPECT_EQ(info.fullChargedCapacity, 44000u);

    BatteryStatus status;
    ASSERT_TRUE(devices_.queryStatus(0, 1, status));
    EXPECT_EQ(status.powerState, BatteryStatus::kDischarging);
    EXPECT_EQ(status.capacity, 35200u);
    EXPECT_EQ(status.voltage, 11100u);
    // power_now has no sign in the file; the minus comes from the status "Discharging".
    EXPECT_EQ(status.rate, -9000);

    std::u16string text;
    ASSERT_TRUE(devices_.queryText(0, 1, BatteryText::DeviceName, text));
    EXPECT_EQ(text, u"DELL 4T7JN98");
    ASSERT_TRUE(devices_.queryText(0, 1, BatteryText::ManufactureName, text));
    EXPECT_EQ(text, u"SMP");
}

TEST_F(SysfsBatteryDevicesTest, ChargeBatteryIsConvertedWithTheDesignVoltage) {
    battery("BAT0", {{"status", "Charging"},
                    {"charge_full_design", "4000000"},
                    {"charge_full", "3600000"},
                    {"charge_now", "1800000"},
                    {"voltage_min_design", "11100000"},
                    {"voltage_now", "12000000"},
                    {"current_now", "-1000000"},  // some drivers sign it
                    {"capacity_level", "Critical"}});
    BatteryInformation info;
    ASSERT_TRUE(devices_.queryInformation(0, 1, info));
    // Charge becomes energy through voltage_min_design: 4 Ah × 11.1 V = 44.4 Wh, and 3.6 Ah × 11.1
    // V = 39.96 Wh.
    EXPECT_EQ(info.designedCapacity, 44400u);
    EXPECT_EQ(info.fullChargedCapacity, 39960u);
    EXPECT_EQ(info.chemistry, (std::array<uint8_t, 4>{}));  // no technology given
    BatteryStatus status;
    ASSERT_TRUE(devices_.queryStatus(0, 1, status));
    // 1.8 Ah × 11.1 V = 19.98 Wh. The present 12 V would give 21600 and no longer match the full
    // capacity, which is also figured at the design voltage.
    EXPECT_EQ(status.capacity, 19980u);
    // Unlike the capacities, the rate uses the present voltage: 1 A × 12 V = 12 W.
    EXPECT_EQ(status.rate, 12000);  // the status decides the sign
    // No mains supply exists here, so the power-on-line bit follows from the charging status
    // alone. The critical bit comes from capacity_level.
    EXPECT_EQ(status.powerState,
              BatteryStatus::kCharging | BatteryStatus::kPowerOnLine | BatteryStatus::kCritical);
    std::u16string text = u"kept";
    EXPECT_FALSE(devices_.queryText(0, 1, BatteryText::DeviceName, text));  // no model_name
}

TEST_F(SysfsBatteryDevicesTest, PercentOnlyBatteryIsRelative) {
    battery("BAT0", {{"capacity", "57"}, {"status", "Full"}});
    BatteryInformation info;
    ASSERT_TRUE(devices_.queryInformation(0, 1, info));
    // Without energy or charge figures the capacities are percentages, so full is 100 and the
    // relative bit tells callers not to read them as mWh.
    EXPECT_EQ(info.capabilities, BatteryInformation::kSystemBattery | BatteryInformation::kCapacityRelative);
    EXPECT_EQ(info.fullChargedCapacity, 100u);
    BatteryStatus status;
    ASSERT_TRUE(devices_.queryStatus(0, 1, status));
    EXPECT_EQ(status.capacity, 57u);
    // "Full" counts as being on external power, but neither as charging nor as discharging.
    EXPECT_EQ(status.powerState, BatteryStatus::kPowerOnLine);
}

TEST_F(SysfsBatteryDevicesTest, SlotsTagsAndOrder) {
    EXPECT_EQ(devices_.queryTag(0), std::nullopt);  // no battery device at all
    battery("BAT10", {{"present", "1"}, {"model_name", "ten"}});
    battery("BAT2", {{"present", "0"}});
    battery("BAT0", {{"model_name", "zero"}});  // no "present": present
    supply("ACAD", {{"type", "Mains"}, {"present", "1"}});
    // The slots are BAT0, BAT2 and BAT10, in order of number; plain string order would put BAT10
    // ahead of BAT2. ACAD is left out by its type, although it says it is present.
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
    // 0 is what queryTag gives for this slot, yet it stands for "no battery", so a query with it
    // fails as well.
    EXPECT_FALSE(devices_.queryText(1, 0, BatteryText::DeviceName, text));

    battery("BAT3", {{"present", "yes"}});  // unreadable as a number
    // BAT3 sorts ahead of BAT10 and takes over slot 2. Its unreadable "present" gives the same
    // answer as a slot past the end, not the 0 of an empty one.
    EXPECT_EQ(devices_.queryTag(2), std::nullopt);
}

TEST_F(SysfsBatteryDevicesTest, QueryBatteryReadsTheFirstBatteryThroughIt) {
    supply("BAT0", energyBattery());
    battery("BAT1", {{"model_name", "second"}});
    Platform p;
    p.batteryDevices = &devices_;
    // The platform is global and p lives on this stack, so the previous one is put back before the
    // checks and before p goes away.
    Platform* previous = &platform();
    setPlatform(&p);
    BatteryRecord record;
    int32_t count = 0;
    queryBattery(record, count);
    setPlatform(previous);
    // Two batteries are listed, but the record describes slot 0 alone and the count stays 1.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(std::u16string(record.deviceName), u"DELL 4T7JN98");
    EXPECT_EQ(std::u16string(record.chemistry), u"LION");
    EXPECT_EQ(record.fullChargedCapacity, 44000u);
    EXPECT_EQ(record.remainingCapacity, 35200u);
    EXPECT_EQ(record.voltage, 11100u);
    EXPECT_EQ(record.capacityUnit, kCapacityUnitAbsolute);
}

// The window's battery is chosen by the rule the totals use (type Battery,
// scope not Device), whatever the folder is called.
TEST_F(SysfsBatteryDevicesTest, BatteriesByTypeNotByName) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, Attributes>> supplies;
        std::vector<std::string> models;  // the batteries listed, in order
    };
    // The last case expects BAT1, CMB0, BAT10: shorter names first, then by letter, gives this
    // order, while grouping by prefix would put CMB0 last.
    const Case cases[] = {
        {"a folder not named BAT", {{"CMB1", {{"type", "Battery"}, {"model_name", "cmb"}}}}, {"cmb"}},
        {"a driver's own name",
         {{"axp20x-battery", {{"type", "Battery"}, {"model_name", "axp"}}},
          {"axp20x-ac", {{"type", "Mains"}, {"online", "1"}}}},
         {"axp"}},
        {"a mouse or headset is no system battery",
         {{"hidpp_battery_0", {{"type", "Battery"}, {"scope", "Device"}, {"model_name", "mouse"}}},
          {"BAT0", {{"type", "Battery"}, {"scope", "System"}, {"model_name", "laptop"}}}},
         {"laptop"}},
        {"a BAT folder of another type", {{"BAT0", {{"type", "Mains"}, {"model_name", "adapter"}}}}, {}},
        {"natural order over every name",
         {{"BAT10", {{"type", "Battery"}, {"model_name", "ten"}}},
          {"BAT1", {{"type", "Battery"}, {"model_name", "one"}}},
          {"CMB0", {{"type", "Battery"}, {"model_name", "cmb"}}}},
         {"one", "cmb", "ten"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, or the supplies of the case before would be listed too.
        test::TempFolder dir("sysfs-by-type");
        for (const auto& [name, attributes] : c.supplies) {
            for (const auto& [key, value] : attributes) dir.write(fs::path(name) / key, value + "\n");
        }
        SysfsBatteryDevices devices(dir.path());
        std::vector<std::string> models;
        // Runs until the first slot without a tag. A tag of 0 would not end it, since the optional
        // still holds a value.
        for (unsigned slot = 0; auto tag = devices.queryTag(slot); ++slot) {
            std::u16string text;
            ASSERT_TRUE(devices.queryText(slot, *tag, BatteryText::DeviceName, text));
            models.push_back(toUtf8(text));
        }
        EXPECT_EQ(models, c.models);
    }
}

}  // namespace
}  // namespace nelvo
