// This computer's idle sleep: Nelvo's own timers ask logind to suspend or
// hibernate once the session has been idle long enough, once per idle
// stretch, and never while a program holds a sleep inhibitor.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/dbus_fixture.h"
#include "platform/linux/host_power.h"
#include "platform/linux/linux_host_devices.h"
#include "platform/linux/logind_client.h"
#include "platform/linux/sysfs_backlight.h"
#include "platform/linux/sysfs_power_status.h"
#include "platform/linux/steady_clock.h"
#include "platform/ports/input_idle.h"
#include "support/program_runner.h"
#include "support/temp_folder.h"

namespace nelvo {
namespace {

constexpr const char* kLogind = "org.freedesktop.login1";
constexpr const char* kManagerPath = "/org/freedesktop/login1";

class SettableInput : public InputIdle {
public:
    uint32_t lastInputTick() override { return tick.load(); }
    std::atomic<uint32_t> tick{0};
};

class HostIdleSleep : public DbusFixture {
protected:
    void SetUp() override {
        DbusFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        startTemplate("logind", kLogind);
        logind_ = std::make_unique<LogindClient>(*system_);
        HostServices services;
        services.logind = logind_.get();
        devices_ = std::make_unique<LinuxHostDevices>(HostMapping{}, services, backlight_);
        power_ = std::make_unique<HostPower>(clock_, input_, *devices_, backlight_, status_, services, nullptr);
        power_->start({});
    }
    void TearDown() override {
        power_.reset();
        devices_.reset();
        logind_.reset();
    }
    int calls(const std::string& method) {
        return test::countOf(bus_->callLog("logind"), " " + method + "\n") +
               test::countOf(bus_->callLog("logind"), " " + method + " ");
    }
    // True when `method` was called `count` times within `limit`.
    bool reaches(const std::string& method, int count, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (calls(method) >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return calls(method) >= count;
    }

    test::TempFolder sys_{"idle-sys"};
    SteadyClock clock_;
    SettableInput input_;
    SysfsBacklight backlight_{sys_.path() / "backlight"};
    SysfsPowerStatus status_{sys_.path() / "power_supply"};
    std::unique_ptr<LogindClient> logind_;
    std::unique_ptr<LinuxHostDevices> devices_;
    std::unique_ptr<HostPower> power_;
};

TEST_F(HostIdleSleep, SuspendsOncePerIdleStretch) {
    input_.tick = clock_.tickCount();
    power_->setIdleSleep(1, 0);
    ASSERT_TRUE(reaches("Suspend", 1, std::chrono::seconds(4))) << bus_->callLog("logind");
    // Still idle (the mock did not really sleep): no second request.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(calls("Suspend"), 1);
    // A key press starts a new stretch.
    input_.tick = clock_.tickCount();
    EXPECT_TRUE(reaches("Suspend", 2, std::chrono::seconds(4))) << bus_->callLog("logind");
    EXPECT_EQ(calls("Hibernate"), 0);
}

TEST_F(HostIdleSleep, HibernatesWhenItsTimeComesFirst) {
    input_.tick = clock_.tickCount() - 5000;
    power_->setIdleSleep(60, 2);
    EXPECT_TRUE(reaches("Hibernate", 1, std::chrono::seconds(3))) << bus_->callLog("logind");
    EXPECT_EQ(calls("Suspend"), 0);
}

TEST_F(HostIdleSleep, ASleepInhibitorPutsItOffAndNoTimerDoesNothing) {
    mockCall(kLogind, kManagerPath, "org.freedesktop.DBus.Mock.AddProperty",
             {"org.freedesktop.login1.Manager", "BlockInhibited", "<'sleep'>"});
    input_.tick = clock_.tickCount() - 5000;
    power_->setIdleSleep(1, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(calls("Suspend"), 0) << bus_->callLog("logind");

    // The inhibitor gone, the next idle stretch sleeps; with the timers off nothing does.
    mockCall(kLogind, kManagerPath, "org.freedesktop.DBus.Properties.Set",
             {"org.freedesktop.login1.Manager", "BlockInhibited", "<''>"});
    input_.tick = clock_.tickCount();
    EXPECT_TRUE(reaches("Suspend", 1, std::chrono::seconds(4))) << bus_->callLog("logind");
    power_->setIdleSleep(0, 0);
    input_.tick = clock_.tickCount() - 5000;
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_EQ(calls("Suspend"), 1);
}

}  // namespace
}  // namespace nelvo
