// Nelvo on this computer (backend=host) against the real upowerd, on a
// private system bus, over power supplies made with umockdev: the daemon
// sees them as its /sys, Nelvo reads the same folders as its sysfs. A change
// is what a driver does: attributes written, then the kernel's "change" event.
// The battery's folder is CMB1, as some laptops name it, not BAT0.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "support/private_dbus.h"
#include "support/program_runner.h"
#include "support/upower_daemon.h"

namespace nelvo {
namespace {

using test::CommandResult;
using test::ProgramRunner;
using test::UPowerDaemon;
using ::testing::HasSubstr;

class HostWithUPower : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string why = UPowerDaemon::missing(); !why.empty()) GTEST_SKIP() << why;
        upower_ = std::make_unique<UPowerDaemon>();
        ASSERT_TRUE(upower_->ready()) << upower_->failure();
        // On mains, a battery at 80 % charging at 15 W.
        ASSERT_TRUE(upower_->addDevice("power_supply", "AC", {"type=Mains", "online=1"}, {"POWER_SUPPLY_ONLINE=1"}))
            << upower_->failure();
        ASSERT_TRUE(upower_->addDevice("power_supply", "CMB1",
                                       {"type=Battery", "present=1", "status=Charging", "energy_now=40000000",
                                        "energy_full=50000000", "energy_full_design=57000000", "power_now=15000000",
                                        "voltage_now=12000000", "capacity=80", "model_name=Laptop-cell",
                                        "technology=Li-ion"}))
            << upower_->failure();
        ASSERT_TRUE(upower_->startDaemon()) << upower_->failure();
        ASSERT_TRUE(test::eventually([&] { return upower_->dump().find("battery_CMB1") != std::string::npos; }))
            << upower_->dump();
        runner_ = std::make_unique<ProgramRunner>("[platform]\nbackend=host\n[host]\nsysfs=" +
                                                  upower_->sysfsRoot().string() + "\n");
        pid_ = runner_->start();
        ASSERT_TRUE(runner_->waitReady()) << runner_->output() << runner_->log();
    }
    void TearDown() override {
        if (runner_ && pid_ > 0 && runner_->running(pid_)) {
            runner_->sim({"quit"});
            EXPECT_EQ(runner_->waitExit(pid_), 0) << runner_->output();
        }
        runner_.reset();
        upower_.reset();
    }
    std::string uiState() {
        CommandResult result = runner_->sim({"ui", "state"});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return result.output;
    }
    // The driver's side of pulling or putting in the plug.
    void plug(bool in) {
        ASSERT_TRUE(upower_->setAttribute("AC", "online", in ? "1" : "0"));
        ASSERT_TRUE(upower_->setAttribute("CMB1", "status", in ? "Charging" : "Discharging"));
        ASSERT_TRUE(upower_->uevent("AC", "change"));
        ASSERT_TRUE(upower_->uevent("CMB1", "change"));
    }
    bool onBattery() {
        return upower_->property("/org/freedesktop/UPower", "org.freedesktop.UPower", "OnBattery").find("true") !=
               std::string::npos;
    }
    int countInLog(const std::string& what) { return test::countOf(runner_->log(), what); }

    std::unique_ptr<UPowerDaemon> upower_;
    std::unique_ptr<ProgramRunner> runner_;
    pid_t pid_ = -1;
};

TEST_F(HostWithUPower, TheBatteryInAFolderNotNamedBatShowsInTheWindow) {
    EXPECT_THAT(runner_->log(), HasSubstr("UPower yes"));
    // The window's battery is the one the totals count: its percent is shown.
    EXPECT_TRUE(test::eventually([&] { return uiState().find("80%") != std::string::npos; })) << uiState();
}

TEST_F(HostWithUPower, UnpluggingAndPluggingInAreNoticedThroughTheDaemon) {
    runner_->sim({"ui", "show"});  // the labels are kept up to date while it shows
    const int starts = countInLog("monitor start");
    plug(false);
    ASSERT_TRUE(test::eventually([&] { return onBattery(); })) << upower_->dump();
    // On battery the monitor thread takes over from the mains timer: 40 Wh at 15 W.
    EXPECT_TRUE(test::eventually([&] { return countInLog("monitor start") > starts; })) << runner_->log();
    EXPECT_TRUE(test::eventually([&] {
        return uiState().find("1014 label shown=1 text=\"2 hr 40 min\"") != std::string::npos;
    })) << uiState();

    plug(true);
    ASSERT_TRUE(test::eventually([&] { return !onBattery(); })) << upower_->dump();
    // Back on mains: no time left shown, the charging time instead.
    EXPECT_TRUE(test::eventually([&] { return uiState().find("1014 label shown=0") != std::string::npos; }))
        << uiState();
    EXPECT_THAT(uiState(), HasSubstr("1016 label shown=1 text=\"Charging time:\\\\n 1 hr"));
}

TEST_F(HostWithUPower, AChargeChangeReachesTheWindow) {
    runner_->sim({"ui", "show"});
    plug(false);
    ASSERT_TRUE(test::eventually([&] { return onBattery(); })) << upower_->dump();
    ASSERT_TRUE(upower_->setAttribute("CMB1", "energy_now", "20000000"));
    ASSERT_TRUE(upower_->setAttribute("CMB1", "capacity", "40"));
    ASSERT_TRUE(upower_->uevent("CMB1", "change"));
    ASSERT_TRUE(test::eventually([&] {
        return upower_->property("/org/freedesktop/UPower/devices/battery_CMB1", "org.freedesktop.UPower.Device",
                                 "Percentage")
                   .find("40") != std::string::npos;
    })) << upower_->dump();
    // 20 of 50 Wh, 15 W: 40 % and 1 hr 20 min left.
    EXPECT_TRUE(test::eventually([&] {
        const std::string state = uiState();
        return state.find("40%") != std::string::npos && state.find("1 hr 20 min") != std::string::npos;
    })) << uiState();
}

}  // namespace
}  // namespace nelvo
