/*
 * Checks NetworkManagerClient against a mocked NetworkManager: what it reads, what it switches and
 * how it reports errors. The mock is started before the client, except where its absence is the
 * subject. Results are checked through the client and also in the mock's properties or call log,
 * so that a switch has to reach the service.
 */
#include "platform/linux/network_manager_client.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/dbus_fixture.h"
#include "support/bus_names.h"

namespace nelvo {
namespace {
using namespace test::bus;

constexpr const char* kNm = "org.freedesktop.NetworkManager";

class NetworkManagerClientTest : public DbusFixture {
protected:
    std::string property(const char* name) {
        return mockCall(kNm, kNetworkPath, "org.freedesktop.DBus.Properties.Get", {kNm, name});
    }
};

// Unknown is an empty optional, not false: a caller that took it for "off" would store a state the
// machine never had.
TEST_F(NetworkManagerClientTest, AbsentServiceLeavesNetworkingUnknown) {
    NetworkManagerClient nm(*system_);
    EXPECT_FALSE(nm.available());
    EXPECT_EQ(nm.networkingEnabled(), std::nullopt);
    EXPECT_EQ(nm.wirelessEnabled(), std::nullopt);
    EXPECT_FALSE(nm.setNetworkingEnabled(false));
    EXPECT_FALSE(nm.setWirelessEnabled(false));
    EXPECT_NE(nm.lastError().find(kNm), std::string::npos) << nm.lastError();
}

TEST_F(NetworkManagerClientTest, SwitchesNetworkingAndEveryRadio) {
    // The template is told to start with mobile broadband on, so that switching it off below is a
    // visible change.
    startTemplate("networkmanager", kNm, R"({"WwanEnabled": true})");
    NetworkManagerClient nm(*system_);
    EXPECT_TRUE(nm.available());
    EXPECT_EQ(nm.networkingEnabled(), std::optional<bool>(true));
    EXPECT_TRUE(nm.setNetworkingEnabled(false)) << nm.lastError();
    EXPECT_EQ(nm.networkingEnabled(), std::optional<bool>(false));
    EXPECT_NE(bus_->callLog("networkmanager").find(" Enable False\n"), std::string::npos);

    EXPECT_EQ(nm.wirelessEnabled(), std::optional<bool>(true));
    EXPECT_TRUE(nm.setWirelessEnabled(false)) << nm.lastError();
    EXPECT_EQ(nm.wirelessEnabled(), std::optional<bool>(false));
    // setWirelessEnabled covers Wi-Fi and mobile broadband together, although wirelessEnabled is
    // asked about by one name; the second radio is therefore read from the mock.
    EXPECT_EQ(property("WwanEnabled"), "(<false>,)\n");
    EXPECT_TRUE(nm.setWirelessEnabled(true)) << nm.lastError();
    EXPECT_EQ(property("WirelessEnabled"), "(<true>,)\n");
    EXPECT_EQ(property("WwanEnabled"), "(<true>,)\n");
}

TEST_F(NetworkManagerClientTest, EnableErrorsAreFailuresExceptTheStateAlreadyHeld) {
    startTemplate("networkmanager", kNm);
    NetworkManagerClient nm(*system_);
    struct Case {
        const char* error;
        bool ok;
    };
    for (const Case& c : {Case{"org.freedesktop.NetworkManager.AlreadyEnabledOrDisabled", true},
                          Case{"org.freedesktop.NetworkManager.PermissionDenied", false}}) {
        // Makes Enable raise the named D-Bus error. For AlreadyEnabledOrDisabled the wanted state
        // holds already, so the call succeeds and lastError does not name the error;
        // PermissionDenied fails and is named.
        mockCall(kNm, kNetworkPath, "org.freedesktop.DBus.Mock.AddMethod",
                 {kNm, "Enable", "b", "", std::string("raise dbus.exceptions.DBusException('no', name='") + c.error + "')"});
        EXPECT_EQ(nm.setNetworkingEnabled(true), c.ok) << c.error;
        EXPECT_EQ(nm.lastError().find(c.error) != std::string::npos, !c.ok) << nm.lastError();
    }
}

}  // namespace
}  // namespace nelvo
