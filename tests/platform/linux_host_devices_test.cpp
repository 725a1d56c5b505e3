// The network switch on Linux puts NetworkManager and BlueZ back as they were
// found, also when it was switched off twice (both network options ticked).
#include <gtest/gtest.h>

#include "platform/dbus_fixture.h"
#include "platform/linux/bluez_client.h"
#include "platform/linux/linux_host_devices.h"
#include "platform/linux/network_manager_client.h"
#include "platform/linux/sysfs_backlight.h"
#include "support/temp_folder.h"

namespace nelvo {
namespace {

constexpr const char* kNetwork = "org.freedesktop.NetworkManager";
constexpr const char* kNetworkPath = "/org/freedesktop/NetworkManager";

class NetworkSwitch : public DbusFixture {
protected:
    std::string property(const char* name) {
        return mockCall(kNetwork, kNetworkPath, "org.freedesktop.DBus.Properties.Get", {kNetwork, name});
    }
    test::TempFolder sys_{"net-sys"};
    SysfsBacklight backlight_{sys_.path()};
};

TEST_F(NetworkSwitch, TwoSwitchOffsStillPutTheNetworkBack) {
    startTemplate("networkmanager", kNetwork);
    NetworkManagerClient network(*system_);
    HostMapping mapping;
    mapping.bluetooth = false;
    HostServices services;
    services.network = &network;
    LinuxHostDevices devices(mapping, services, backlight_);

    EXPECT_TRUE(devices.setNetworking(false));
    EXPECT_TRUE(devices.setNetworking(false));
    EXPECT_NE(property("NetworkingEnabled").find("false"), std::string::npos);
    EXPECT_TRUE(devices.setNetworking(true));
    EXPECT_NE(property("NetworkingEnabled").find("true"), std::string::npos);
    EXPECT_NE(property("WirelessEnabled").find("true"), std::string::npos);

    // Wi-Fi the user had off stays off afterwards.
    mockCall(kNetwork, kNetworkPath, "org.freedesktop.DBus.Properties.Set", {kNetwork, "WirelessEnabled", "<false>"});
    EXPECT_TRUE(devices.setNetworking(false));
    EXPECT_TRUE(devices.setNetworking(true));
    EXPECT_NE(property("WirelessEnabled").find("false"), std::string::npos);
    EXPECT_NE(property("NetworkingEnabled").find("true"), std::string::npos);
}

}  // namespace
}  // namespace nelvo
