/*
 * Covers opening a bus connection from the address in the environment, the error for a service
 * nobody owns, and signal delivery when a handler throws. The first test needs no bus; the others
 * use the fixture's private one.
 */
#include "platform/linux/dbus_connection.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <stdexcept>
#include <string>

#include "platform/dbus_fixture.h"
#include "support/temp_folder.h"

namespace nelvo {
namespace {

// The bus addresses of the environment are what the connections use.
TEST(DbusConnectionOpen, NoBusAtTheAddressIsNoConnection) {
    test::TempFolder folder("nobus");
    std::string address = "unix:path=" + (folder / "missing").string();
    const char* saved = getenv("DBUS_SYSTEM_BUS_ADDRESS");
    // Copied because setenv may change or free the string that getenv returned.
    std::string previous = saved ? saved : "";
    setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
    EXPECT_EQ(DbusConnection::openSystem(), nullptr);
    // A variable that was not set is removed again, not left empty, so later tests in this process
    // see the environment they started with.
    if (saved) setenv("DBUS_SYSTEM_BUS_ADDRESS", previous.c_str(), 1);
    else unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

using DbusConnectionTest = DbusFixture;

TEST_F(DbusConnectionTest, SessionAddressIsHonoured) {
    auto session = DbusConnection::openSession();
    ASSERT_NE(session, nullptr);
    std::string error;
    EXPECT_FALSE(session->serviceExists("org.example.Nothing", error));
    EXPECT_EQ(error, "org.example.Nothing is not on the bus");
}

// A handler that throws must not end the thread every other handler needs.
TEST_F(DbusConnectionTest, HandlerThatThrowsLeavesTheOthersRunning) {
    startTemplate("logind", "org.freedesktop.login1");
    std::atomic<int> heard = 0;
    system_->onSignal("org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                      "PrepareForSleep", [&](sd_bus_message*) {
                          // Counting comes before the throw, so a count of 2 proves that the
                          // second signal was still delivered after the first one's handler had
                          // failed.
                          ++heard;
                          throw std::runtime_error("handler failed");
                      });
    for (int i = 0; i < 2; ++i) {
        mockCall("org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.DBus.Mock.EmitSignal",
                 {"org.freedesktop.login1.Manager", "PrepareForSleep", "b", "[<true>]"});
    }
    EXPECT_TRUE(test::eventually([&] { return heard == 2; })) << heard;
}

}  // namespace
}  // namespace nelvo
