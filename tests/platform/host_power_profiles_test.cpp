// This computer's power profile: a mode's processor level is a hold on
// power-profiles-daemon (never a write over the user's profile), released for
// balanced and at the end; a profile the user picks on the desktop is
// followed once, and a program's hold is nobody's pick.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "platform/dbus_fixture.h"
#include "platform/linux/host_power.h"
#include "platform/linux/linux_host_devices.h"
#include "platform/linux/power_profiles_client.h"
#include "platform/linux/steady_clock.h"
#include "platform/linux/sysfs_backlight.h"
#include "platform/linux/sysfs_power_status.h"
#include "platform/ports/input_idle.h"
#include "support/fake_input_idle.h"
#include "support/program_runner.h"
#include "support/temp_folder.h"
#include "support/bus_names.h"

namespace nelvo {
namespace {
using namespace test::bus;

class HostPowerProfiles : public DbusFixture {
protected:
    void SetUp() override {
        DbusFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        startTemplate("power_profiles_daemon", kProfiles);
    }
    void start() {
        profiles_ = std::make_unique<PowerProfilesClient>(*system_);
        HostServices services;
        services.profiles = profiles_.get();
        devices_ = std::make_unique<LinuxHostDevices>(HostMapping{}, services, backlight_);
        power_ = std::make_unique<HostPower>(clock_, input_, *devices_, backlight_, status_, services, nullptr);
        HostPowerEvents events;
        events.desktopChoseMode = [this](int mode) {
            std::lock_guard lock(mutex_);
            followed_.push_back(mode);
        };
        power_->start(std::move(events));
    }
    void TearDown() override {
        power_.reset();
        devices_.reset();
        profiles_.reset();
    }
    std::string log() { return bus_->callLog("power_profiles_daemon"); }
    int calls(const std::string& what) { return test::countOf(log(), what); }
    std::vector<int> followed() {
        std::lock_guard lock(mutex_);
        return followed_;
    }
    // The daemon's own announcement of a change, both properties in one signal.
    void announce(const std::string& profile, const std::string& holds) {
        mockCall(kProfiles, kProfilesPath, "org.freedesktop.DBus.Mock.UpdateProperties",
                 {kProfiles, "{'ActiveProfile': <'" + profile + "'>, 'ActiveProfileHolds': <" + holds + ">}"});
    }

    test::TempFolder sys_{"profiles-sys"};
    SteadyClock clock_;
    test::FakeInputIdle input_;
    SysfsBacklight backlight_{sys_.path() / "backlight"};
    SysfsPowerStatus status_{sys_.path() / "power_supply"};
    std::unique_ptr<PowerProfilesClient> profiles_;
    std::unique_ptr<LinuxHostDevices> devices_;
    std::unique_ptr<HostPower> power_;
    std::mutex mutex_;
    std::vector<int> followed_;
};

TEST_F(HostPowerProfiles, AModesProfileIsAHoldReleasedForBalancedAndAtTheEnd) {
    start();
    EXPECT_TRUE(power_->setPowerProfile("performance"));
    EXPECT_TRUE(power_->setPowerProfile("performance"));  // held already: no second hold
    EXPECT_EQ(calls("HoldProfile \"performance\""), 1) << log();
    // The new hold first, then the old one goes.
    EXPECT_TRUE(power_->setPowerProfile("power-saver"));
    EXPECT_EQ(calls("HoldProfile \"power-saver\""), 1) << log();
    EXPECT_LT(log().find("HoldProfile \"power-saver\""), log().find("ReleaseProfile 1")) << log();
    // Balanced is what the user has underneath: the hold goes, nothing is held.
    EXPECT_TRUE(power_->setPowerProfile("balanced"));
    EXPECT_EQ(calls("ReleaseProfile 2"), 1) << log();
    EXPECT_EQ(calls("HoldProfile \"balanced\""), 0) << log();
    EXPECT_TRUE(power_->setPowerProfile("performance"));
    power_->stop();
    EXPECT_EQ(calls("ReleaseProfile 3"), 1) << log();
    // The user's own profile was never written.
    EXPECT_EQ(calls("Set /net/hadess/PowerProfiles net.hadess.PowerProfiles.ActiveProfile "), 0) << log();
    EXPECT_EQ(followed(), std::vector<int>{});
}

TEST_F(HostPowerProfiles, ADesktopPickIsFollowedOnceAndAProgramsHoldIsNot) {
    start();
    ASSERT_TRUE(power_->setPowerProfile("performance"));
    // The user picks balanced (the profile underneath): the daemon drops
    // every hold, ours first, then announces the pick.
    mockCall(kProfiles, kProfilesPath, "org.freedesktop.DBus.Mock.EmitSignal",
             {kProfiles, "ProfileReleased", "u", "[<uint32 1>]"});
    announce("balanced", "@aa{sv} []");
    ASSERT_TRUE(test::eventually([&] { return !followed().empty(); }));
    // Another program holds power-saver and lets go; then the user picks
    // performance with no hold about.
    announce("power-saver", "[{'Profile': <'power-saver'>, 'ApplicationId': <'org.gnome.Shell'>}]");
    announce("balanced", "@aa{sv} []");
    mockCall(kProfiles, kProfilesPath, "org.freedesktop.DBus.Properties.Set", {kProfiles, "ActiveProfile", "<'performance'>"});
    ASSERT_TRUE(test::eventually([&] { return followed().size() >= 2; }));
    EXPECT_EQ(followed(), (std::vector<int>{1, 2}));
    // Our dropped hold is not released again at the end, nor taken again.
    power_->stop();
    EXPECT_EQ(calls("ReleaseProfile"), 0) << log();
    EXPECT_EQ(calls("HoldProfile"), 1) << log();
}

TEST_F(HostPowerProfiles, WithoutAPerformanceProfileBalancedIsTheFastest) {
    mockCall(kProfiles, kProfilesPath, "org.freedesktop.DBus.Properties.Set",
             {kProfiles, "Profiles",
              "<[{'Profile': <'power-saver'>, 'Driver': <'placeholder'>}, {'Profile': <'balanced'>, 'Driver': "
              "<'placeholder'>}]>"});
    start();
    ASSERT_TRUE(power_->setPowerProfile("power-saver"));
    EXPECT_TRUE(power_->setPowerProfile("performance"));
    EXPECT_EQ(calls("HoldProfile \"performance\""), 0) << log();
    EXPECT_EQ(calls("ReleaseProfile 1"), 1) << log();
}

}  // namespace
}  // namespace nelvo
