#include "platform/linux/upower_client.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/dbus_fixture.h"
#include "support/bus_names.h"

namespace nelvo {
namespace {
using namespace test::bus;


using UPowerClientTest = DbusFixture;

TEST_F(UPowerClientTest, AbsentServiceLeavesThePowerSourceUnknown) {
    UPowerClient upower(*system_);
    EXPECT_FALSE(upower.available());
    EXPECT_EQ(upower.onBattery(), std::nullopt);
    EXPECT_NE(upower.lastError().find(kUPower), std::string::npos) << upower.lastError();
}

TEST_F(UPowerClientTest, ReadsThePowerSource) {
    startTemplate("upower", kUPower, R"({"OnBattery": true})");
    UPowerClient upower(*system_);
    EXPECT_TRUE(upower.available());
    EXPECT_EQ(upower.onBattery(), std::optional<bool>(true));
    EXPECT_EQ(upower.lastError(), "");
}

// The handler asks for the new state from the bus thread, as the program
// does: it must see the change, and the call must not wait on the thread
// that runs it.
TEST_F(UPowerClientTest, ChangesOfTheSourceAndOfBatteriesAreAnnounced) {
    startTemplate("upower", kUPower);
    mockCall(kUPower, kUPowerPath, "org.freedesktop.DBus.Mock.AddDischargingBattery",
             {"BAT0", "Battery", "75.0", "3600"});
    UPowerClient upower(*system_);
    std::mutex mutex;
    std::vector<std::optional<bool>> seen;
    upower.onChange([&] {
        std::optional<bool> now = upower.onBattery();
        std::lock_guard lock(mutex);
        seen.push_back(now);
    });
    auto count = [&] {
        std::lock_guard lock(mutex);
        return seen.size();
    };
    const std::string device = "/org/freedesktop/UPower/devices/BAT0";
    const std::string set = "org.freedesktop.DBus.Properties.Set";
    // Signals arrive in order: had the model name counted, the unplug would be the second.
    mockCall(kUPower, device, set, {"org.freedesktop.UPower.Device", "Model", "<'Other'>"});
    mockCall(kUPower, kUPowerPath, set, {kUPower, "OnBattery", "<true>"});
    ASSERT_TRUE(test::eventually([&] { return count() >= 1; }));
    mockCall(kUPower, device, set, {"org.freedesktop.UPower.Device", "Percentage", "<74.0>"});
    ASSERT_TRUE(test::eventually([&] { return count() >= 2; }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(seen, (std::vector<std::optional<bool>>{true, true}));
}

}  // namespace
}  // namespace nelvo
