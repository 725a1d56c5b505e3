// The backlight as the host's power events see it: Nelvo's own brightness
// writes (rounded by the driver, or the panel switched dark) are never taken
// for a brightness key, a key press is, and a backlight that appears after
// the start is found. The sysfs tree is the test's own, so the backlight is
// looked at every 2 s (no device events from a made-up tree).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/dbus_fixture.h"
#include "platform/linux/host_power.h"
#include "platform/linux/linux_host_devices.h"
#include "platform/linux/logind_client.h"
#include "platform/linux/steady_clock.h"
#include "platform/linux/sysfs_backlight.h"
#include "platform/linux/sysfs_power_status.h"
#include "platform/linux/udev_monitor.h"
#include "platform/ports/input_idle.h"
#include "support/fake_input_idle.h"
#include "support/temp_folder.h"
#include "support/bus_names.h"

namespace nelvo {
namespace {
using namespace test::bus;


class HostBacklight : public DbusFixture {
protected:
    void SetUp() override {
        DbusFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        startTemplate("logind", kLogind);
        // The driver keeps steps of 7: what it shows is not what was asked.
        const std::string device = (sys_ / "backlight/acpi_video0/").string();
        const std::string write = "v = args[2] // 7 * 7; open('" + device + "brightness', 'w').write(str(v)); open('" +
                                  device + "actual_brightness', 'w').write(str(v))";
        mockCall(kLogind, kLogindPath, "org.freedesktop.DBus.Mock.AddObject",
                 {"/org/freedesktop/login1/session/auto", "org.freedesktop.login1.Session", "{}",
                  "[('SetBrightness', 'ssu', '', \"" + write + "\")]"});
        logind_ = std::make_unique<LogindClient>(*system_);
    }
    void TearDown() override {
        power_.reset();
        devices_.reset();
        logind_.reset();
    }
    void panel(const char* brightness) {
        sys_.write("backlight/acpi_video0/type", "firmware\n");
        sys_.write("backlight/acpi_video0/max_brightness", "100\n");
        sys_.write("backlight/acpi_video0/brightness", std::string(brightness) + "\n");
        sys_.write("backlight/acpi_video0/actual_brightness", std::string(brightness) + "\n");
    }
    void start() {
        HostServices services;
        services.logind = logind_.get();
        devices_ = std::make_unique<LinuxHostDevices>(HostMapping{}, services, backlight_);
        power_ = std::make_unique<HostPower>(clock_, input_, *devices_, backlight_, status_, services, nullptr);
        HostPowerEvents events;
        events.brightnessMoved = [this] { ++keys_; };
        power_->start(std::move(events));
    }
    // Waits up to `limit` for `count` key presses.
    bool keysReach(int count, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (keys_ >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return keys_ >= count;
    }

    test::TempFolder sys_{"backlight-sys"};
    SteadyClock clock_;
    test::FakeInputIdle input_;
    SysfsBacklight backlight_{sys_.path() / "backlight"};
    SysfsPowerStatus status_{sys_.path() / "power_supply"};
    std::unique_ptr<LogindClient> logind_;
    std::unique_ptr<LinuxHostDevices> devices_;
    std::unique_ptr<HostPower> power_;
    std::atomic<int> keys_{0};
};

TEST_F(HostBacklight, OwnWritesAreNoKeysAKeyPressIs) {
    panel("40");
    backlight_.rescan();
    start();
    // 50 % and 74 % become 49 and 70; the panel goes dark and comes back.
    ASSERT_TRUE(power_->setBacklightPercent(50));
    ASSERT_TRUE(power_->setBacklightPercent(74));
    ASSERT_TRUE(devices_->setPanelBacklight(false));
    EXPECT_EQ(backlight_.brightness(), 0u);
    ASSERT_TRUE(devices_->setPanelBacklight(true));
    EXPECT_EQ(backlight_.brightness(), 70u);
    // Two looks and the settling after the last write go by without a key.
    EXPECT_FALSE(keysReach(1, std::chrono::milliseconds(4500)));
    // A brightness key: the driver moves the backlight itself.
    sys_.write("backlight/acpi_video0/actual_brightness", "30\n");
    EXPECT_TRUE(keysReach(1, std::chrono::seconds(5)));
    EXPECT_FALSE(keysReach(2, std::chrono::milliseconds(2500)));
}

TEST_F(HostBacklight, ABacklightThatAppearsLaterIsFound) {
    start();
    ASSERT_FALSE(backlight_.present());
    panel("60");  // the graphics driver loads
    ASSERT_TRUE(test::eventually([&] { return backlight_.present(); }, std::chrono::seconds(5)));
    EXPECT_EQ(backlight_.deviceName(), "acpi_video0");
    EXPECT_EQ(keys_.load(), 0);  // a new device is no key
    ASSERT_TRUE(power_->setBacklightPercent(100));
    EXPECT_EQ(backlight_.brightness(), 98u);
    EXPECT_FALSE(keysReach(1, std::chrono::milliseconds(2500)));  // ours, settled
    sys_.write("backlight/acpi_video0/actual_brightness", "20\n");
    EXPECT_TRUE(keysReach(1, std::chrono::seconds(6)));
}

// A made-up tree sends no device events: the monitor says so and HostPower
// looks instead; the kernel's own tree is used wherever udev runs, and its
// thread stops at once.
TEST(UdevMonitorTest, OnlyTheKernelsTreeWithUdevRunning) {
    test::TempFolder sys("udev-sys");
    UdevMonitor madeUp(sys.path());
    EXPECT_FALSE(madeUp.available());
    EXPECT_THAT(madeUp.why(), ::testing::HasSubstr(sys.path().string()));
    EXPECT_EQ(madeUp.fd(), -1);
    EXPECT_FALSE(madeUp.start({"backlight"}, [](const UdevEvent&) {}));

    UdevMonitor kernel("/sys");
    if (!kernel.available()) {
        EXPECT_FALSE(kernel.why().empty());
        GTEST_SKIP() << "no udev events here: " << kernel.why();
    }
    ASSERT_TRUE(kernel.start({"power_supply", "backlight"}, [](const UdevEvent&) {}));
    EXPECT_GE(kernel.fd(), 0);
    EXPECT_EQ(kernel.receive({}), 0);  // nothing waiting, no block
    const auto before = std::chrono::steady_clock::now();
    kernel.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
}

}  // namespace
}  // namespace nelvo
