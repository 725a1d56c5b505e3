#pragma once
// A private bus for each test, a connection to it as the "system" bus, and
// the mocks a test starts on it. Skips where the bus or the mocks cannot run.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/linux/dbus_connection.h"
#include "support/private_dbus.h"

namespace nelvo {

class DbusFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string why = test::PrivateDbus::missing(); !why.empty()) GTEST_SKIP() << why;
        bus_ = std::make_unique<test::PrivateDbus>();
        ASSERT_TRUE(bus_->running()) << bus_->failure();
        system_ = DbusConnection::openSystem();
        ASSERT_NE(system_, nullptr);
    }
    // A dbusmock template ("logind") owning `busName`, its calls logged under the template's name.
    void startTemplate(const std::string& name, const std::string& busName, const std::string& parameters = {}) {
        std::vector<std::string> arguments = {"--template", name};
        if (!parameters.empty()) arguments.insert(arguments.end(), {"--parameters", parameters});
        ASSERT_TRUE(bus_->startMock(name, busName, arguments)) << bus_->failure();
    }
    // Calls a method of a mock, failing the test when the call fails.
    std::string mockCall(const std::string& service, const std::string& path, const std::string& method,
                         const std::vector<std::string>& arguments) {
        std::string output;
        EXPECT_TRUE(bus_->call(service, path, method, arguments, &output)) << bus_->failure();
        return output;
    }

    std::unique_ptr<test::PrivateDbus> bus_;
    std::unique_ptr<DbusConnection> system_;  // goes before the bus it talks to
};

}  // namespace nelvo
