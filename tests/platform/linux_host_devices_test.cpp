// The network switch on Linux puts NetworkManager and BlueZ back as they were
// found, also when it was switched off twice (both network options ticked).
// The idle cut-off leaves the display on while a program holds an idle
// inhibitor.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/dbus_fixture.h"
#include "platform/linux/bluez_client.h"
#include "platform/linux/linux_host_devices.h"
#include "platform/linux/logind_client.h"
#include "platform/linux/network_manager_client.h"
#include "platform/linux/screen_saver_client.h"
#include "platform/linux/sysfs_backlight.h"
#include "support/program_runner.h"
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

class DisplayOffHold : public DbusFixture {
protected:
    std::string log() {
        std::ifstream in(folder_.path() / "tamber.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    test::TempFolder folder_{"panel-hold", test::TempFolder::Enter::Yes};
    test::TempFolder sys_{"panel-sys"};
    SysfsBacklight backlight_{sys_.path()};
};

TEST_F(DisplayOffHold, AnIdleInhibitorKeepsTheIdleCutOffFromTheDisplay) {
    constexpr const char* kLogind = "org.freedesktop.login1";
    constexpr const char* kManagerPath = "/org/freedesktop/login1";
    constexpr const char* kManager = "org.freedesktop.login1.Manager";
    constexpr const char* kGsm = "org.gnome.SessionManager";
    constexpr const char* kGsmPath = "/org/gnome/SessionManager";
    startTemplate("logind", kLogind);
    mockCall(kLogind, kManagerPath, "org.freedesktop.DBus.Mock.AddProperty", {kManager, "BlockInhibited", "<''>"});
    ASSERT_TRUE(bus_->startMock("gsm", kGsm, {kGsm, kGsmPath, kGsm})) << bus_->failure();
    LogindClient logind(*system_);
    auto session = DbusConnection::openSession();
    ASSERT_NE(session, nullptr);
    ScreenSaverClient screenSaver(*session);
    HostServices services;
    services.logind = &logind;
    services.screenSaver = &screenSaver;
    LinuxHostDevices devices(HostMapping{}, services, backlight_);

    struct Case {
        std::string blockList;     // logind's BlockInhibited
        std::string sessionHolds;  // IsInhibited's answer, of args[0] (the flags)
        bool leftOn;
    };
    const std::vector<Case> cases = {
        {"", "False", false},
        {"idle", "False", true},
        {"shutdown:idle:handle-lid-switch", "False", true},
        // Keeping the machine awake is not keeping the display on.
        {"sleep", "(args[0] & 4) != 0", false},
        {"", "(args[0] & 8) != 0", true},
    };
    const std::string leftOn = "Host: display left on: a program holds the ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blockList + " / " + c.sessionHolds);
        mockCall(kLogind, kManagerPath, "org.freedesktop.DBus.Properties.Set",
                 {kManager, "BlockInhibited", "<'" + c.blockList + "'>"});
        mockCall(kGsm, kGsmPath, "org.freedesktop.DBus.Mock.AddMethod",
                 {kGsm, "IsInhibited", "u", "b", "ret = " + c.sessionHolds});
        const int before = test::countOf(log(), leftOn);
        EXPECT_FALSE(devices.setPanelPower(false));  // no X display here either way
        EXPECT_EQ(test::countOf(log(), leftOn) - before, c.leftOn ? 1 : 0) << log();
    }
    // Switching the display back on asks no one.
    const int asked = test::countOf(bus_->callLog("gsm"), " IsInhibited ");
    devices.setPanelPower(true);
    EXPECT_EQ(test::countOf(bus_->callLog("gsm"), " IsInhibited "), asked);
}

}  // namespace
}  // namespace nelvo
