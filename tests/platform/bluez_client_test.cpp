/*
 * Runs BluezClient against a mocked BlueZ service on a private system bus, from no service at all,
 * through a service without adapters, to two adapters. The fixture's helpers read and set an
 * adapter's property on the mock directly, so the client's answers are checked against something
 * other than itself.
 */
#include "platform/linux/bluez_client.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/dbus_fixture.h"
#include "support/bus_names.h"

namespace nelvo {
namespace {
using namespace test::bus;


class BluezClientTest : public DbusFixture {
protected:
    // The reply is printed text with its type marks and newline, such as "(<false>,)\n", so tests
    // compare the whole string.
    std::string powered(const std::string& adapter) {
        return mockCall(kBluez, "/org/bluez/" + adapter, "org.freedesktop.DBus.Properties.Get",
                        {"org.bluez.Adapter1", "Powered"});
    }
    void setPowered(const std::string& adapter, bool on) {
        mockCall(kBluez, "/org/bluez/" + adapter, "org.freedesktop.DBus.Properties.Set",
                 {"org.bluez.Adapter1", "Powered", on ? "<true>" : "<false>"});
    }
};

TEST_F(BluezClientTest, AbsentServiceLeavesBluetoothUnknown) {
    BluezClient bluez(*system_);
    EXPECT_FALSE(bluez.available());
    EXPECT_EQ(bluez.powered(), std::nullopt);
    EXPECT_FALSE(bluez.setPowered(false));
    EXPECT_NE(bluez.lastError().find(kBluez), std::string::npos) << bluez.lastError();
}

// powered() gives nullopt here just as it does without the service; available() and lastError()
// tell the two apart.
TEST_F(BluezClientTest, NoAdapterIsNoBluetooth) {
    startTemplate("bluez5", kBluez);
    BluezClient bluez(*system_);
    EXPECT_TRUE(bluez.available());
    EXPECT_EQ(bluez.powered(), std::nullopt);
    EXPECT_EQ(bluez.lastError(), "no Bluetooth adapter");
    EXPECT_FALSE(bluez.setPowered(true));
}

TEST_F(BluezClientTest, SwitchesEveryAdapterAndReportsAnyPowered) {
    startTemplate("bluez5", kBluez);
    for (const char* adapter : {"hci0", "hci1"})
        mockCall(kBluez, "/", "org.bluez.Mock.AddAdapter", {adapter, "laptop"});
    BluezClient bluez(*system_);
    EXPECT_EQ(bluez.powered(), std::optional<bool>(true));
    EXPECT_TRUE(bluez.setPowered(false)) << bluez.lastError();
    EXPECT_EQ(powered("hci0"), "(<false>,)\n");
    EXPECT_EQ(powered("hci1"), "(<false>,)\n");
    EXPECT_EQ(bluez.powered(), std::optional<bool>(false));
    // Only hci1 is on now, yet powered() must say true; setPowered(true) must still reach hci0.
    setPowered("hci1", true);
    EXPECT_EQ(bluez.powered(), std::optional<bool>(true));
    EXPECT_TRUE(bluez.setPowered(true)) << bluez.lastError();
    EXPECT_EQ(powered("hci0"), "(<true>,)\n");
}

}  // namespace
}  // namespace nelvo
