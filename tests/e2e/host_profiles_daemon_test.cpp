// Nelvo on this computer against the real power-profiles-daemon, on a private
// system bus with a mocked polkit that allows its writes, over a platform
// profile of the test's own (the daemon reads UMOCKDEV_DIR). A second client
// plays the desktop's power menu. Skips, naming the reason, where the daemon
// cannot run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "support/private_dbus.h"
#include "support/program_runner.h"
#include "support/system_daemon.h"
#include "support/temp_folder.h"
#include "support/bus_names.h"

namespace nelvo {
namespace {
using namespace test::bus;

using test::PrivateDbus;
using test::ProgramRunner;
using test::SystemDaemon;
using test::TempFolder;
using ::testing::HasSubstr;

constexpr const char* kDaemon = "/usr/libexec/power-profiles-daemon";
constexpr const char* kPolkit = "org.freedesktop.PolicyKit1";

class HostProfilesDaemon : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string why = SystemDaemon::missing(kDaemon, "power-profiles-daemon"); !why.empty())
            GTEST_SKIP() << why;
        bus_ = std::make_unique<PrivateDbus>();
        ASSERT_TRUE(bus_->running()) << bus_->failure();
        // The daemon asks polkit before a switch or a hold.
        ASSERT_TRUE(bus_->startMock("polkitd", kPolkit, {"--template", "polkitd"})) << bus_->failure();
        call(kPolkit, "/org/freedesktop/PolicyKit1/Authority", "org.freedesktop.DBus.Mock.SetAllowed",
             {"['net.hadess.PowerProfiles.switch-profile', 'net.hadess.PowerProfiles.hold-profile']"});
        // logind for the backlight, with the caller's own session.
        ASSERT_TRUE(bus_->startMock("logind", kLogind, {"--template", "logind"})) << bus_->failure();
        call(kLogind, kLogindPath, "org.freedesktop.DBus.Mock.AddObject",
             {"/org/freedesktop/login1/session/auto", "org.freedesktop.login1.Session", "{}",
              "[('SetBrightness', 'ssu', '', '')]"});
        // A firmware platform profile, at balanced.
        umock_.write("sys/firmware/acpi/platform_profile", "balanced\n");
        umock_.write("sys/firmware/acpi/platform_profile_choices", "low-power balanced performance\n");
        daemon_ = std::make_unique<SystemDaemon>(*bus_, std::vector<std::string>{kDaemon, "-v"},
                                                 std::vector<std::string>{"UMOCKDEV_DIR=" + umock_.path().string()},
                                                 kProfiles, umock_.path() / "daemon.out");
        if (!daemon_->running()) GTEST_SKIP() << "power-profiles-daemon cannot run here: " << daemon_->failure();
        // The machine: on mains, a backlight at 40 of 100.
        sys_.write("class/power_supply/AC/type", "Mains\n");
        sys_.write("class/power_supply/AC/online", "1\n");
        sys_.write("class/backlight/acpi_video0/type", "firmware\n");
        sys_.write("class/backlight/acpi_video0/max_brightness", "100\n");
        sys_.write("class/backlight/acpi_video0/brightness", "40\n");
        sys_.write("class/backlight/acpi_video0/actual_brightness", "40\n");
    }
    void TearDown() override {
        if (runner_ && pid_ > 0 && runner_->running(pid_)) {
            runner_->sim({"quit"});
            EXPECT_EQ(runner_->waitExit(pid_), 0) << runner_->output();
        }
        runner_.reset();
        daemon_.reset();
        bus_.reset();
    }

    void startNelvo() {
        runner_ = std::make_unique<ProgramRunner>("[platform]\nbackend=host\n[host]\nsysfs=" + sys_.path().string() + "\n");
        pid_ = runner_->start();
        ASSERT_TRUE(runner_->waitReady()) << runner_->output() << runner_->log();
    }
    void quitNelvo() {
        ASSERT_EQ(runner_->sim({"quit"}).exitCode, 0);
        EXPECT_EQ(runner_->waitExit(pid_), 0) << runner_->output();
    }
    std::string call(const std::string& service, const std::string& path, const std::string& method,
                     const std::vector<std::string>& arguments) {
        std::string output;
        EXPECT_TRUE(bus_->call(service, path, method, arguments, &output)) << bus_->failure();
        return output;
    }
    std::string property(const std::string& name) {
        return call(kProfiles, kProfilesPath, "org.freedesktop.DBus.Properties.Get", {kProfiles, name});
    }
    bool active(const std::string& profile) { return property("ActiveProfile") == "(<'" + profile + "'>,)\n"; }
    // What the firmware was last told.
    std::string firmware() {
        std::ifstream in(umock_.path() / "sys/firmware/acpi/platform_profile");
        std::string line;
        std::getline(in, line);
        return line;
    }
    // The desktop's power menu: a client of its own sets the profile.
    void desktopPicks(const std::string& profile) {
        call(kProfiles, kProfilesPath, "org.freedesktop.DBus.Properties.Set",
             {kProfiles, "ActiveProfile", "<'" + profile + "'>"});
    }
    int brightnessCalls() { return test::countOf(bus_->callLog("logind"), " SetBrightness "); }
    bool modeInUse(int button) {
        return runner_->sim({"ui", "state"}).output.find("\n" + std::to_string(button) +
                                                         " modebutton visible=1 enabled=1 inuse=1") != std::string::npos;
    }
    // True when `condition` held at every look for `period`.
    template <class Condition>
    bool stays(Condition condition, std::chrono::milliseconds period = std::chrono::milliseconds(2500)) {
        return !test::eventually([&] { return !condition(); }, period);
    }

    TempFolder umock_{"ppd-umock"};
    TempFolder sys_{"ppd-sys"};
    std::unique_ptr<PrivateDbus> bus_;
    std::unique_ptr<SystemDaemon> daemon_;
    std::unique_ptr<ProgramRunner> runner_;
    pid_t pid_ = -1;
};

TEST_F(HostProfilesDaemon, AModesProfileIsAHoldThatGoesWithNelvo) {
    startNelvo();
    runner_->sim({"ui", "click", "1002"});  // High Performance
    ASSERT_TRUE(test::eventually([&] { return active("performance"); })) << property("ActiveProfileHolds");
    EXPECT_THAT(property("ActiveProfileHolds"), HasSubstr("'ApplicationId': <'nelvo'>"));
    EXPECT_EQ(firmware(), "performance");
    runner_->sim({"ui", "click", "1000"});  // Power Saving
    ASSERT_TRUE(test::eventually([&] { return active("power-saver"); })) << property("ActiveProfileHolds");
    // One hold at a time.
    EXPECT_EQ(test::countOf(property("ActiveProfileHolds"), "'ApplicationId'"), 1) << property("ActiveProfileHolds");

    // The hold goes with Nelvo: the user's balanced is back, as it was stored.
    quitNelvo();
    EXPECT_TRUE(test::eventually([&] { return active("balanced"); })) << property("ActiveProfile");
    EXPECT_THAT(property("ActiveProfileHolds"), HasSubstr("[]"));
    EXPECT_EQ(firmware(), "balanced");
}

TEST_F(HostProfilesDaemon, ADesktopPickIsFollowedOnceAndNotFoughtBack) {
    startNelvo();
    runner_->sim({"ui", "click", "1002"});  // High Performance holds performance
    ASSERT_TRUE(test::eventually([&] { return active("performance"); }));
    const int brightness = brightnessCalls();

    // The user picks balanced on the desktop: the daemon drops Nelvo's hold.
    desktopPicks("balanced");
    EXPECT_TRUE(test::eventually([&] { return modeInUse(1001); })) << runner_->sim({"ui", "state"}).output;
    EXPECT_TRUE(stays([&] { return active("balanced"); })) << property("ActiveProfile") << runner_->log();
    EXPECT_THAT(property("ActiveProfileHolds"), HasSubstr("[]"));
    // Picking power-saver moves the mode again.
    desktopPicks("power-saver");
    EXPECT_TRUE(test::eventually([&] { return modeInUse(1000); })) << runner_->sim({"ui", "state"}).output;
    EXPECT_TRUE(stays([&] { return active("power-saver"); })) << property("ActiveProfile");
    // The backlight stayed where the user had it.
    EXPECT_EQ(brightnessCalls(), brightness) << bus_->callLog("logind");
    EXPECT_EQ(firmware(), "low-power");
}

}  // namespace
}  // namespace nelvo
