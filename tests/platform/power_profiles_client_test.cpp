#include "platform/linux/power_profiles_client.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/dbus_fixture.h"

namespace nelvo {
namespace {

constexpr const char* kHadess = "net.hadess.PowerProfiles";
constexpr const char* kHadessPath = "/net/hadess/PowerProfiles";
constexpr const char* kNewer = "org.freedesktop.UPower.PowerProfiles";
constexpr const char* kNewerPath = "/org/freedesktop/UPower/PowerProfiles";

using PowerProfilesClientTest = DbusFixture;

TEST_F(PowerProfilesClientTest, AbsentDaemonOffersNothing) {
    PowerProfilesClient profiles(*system_);
    EXPECT_FALSE(profiles.available());
    EXPECT_EQ(profiles.profiles(), std::vector<std::string>{});
    EXPECT_EQ(profiles.activeProfile(), std::nullopt);
    EXPECT_FALSE(profiles.setActiveProfile("power-saver"));
    EXPECT_NE(profiles.lastError().find(kHadess), std::string::npos) << profiles.lastError();
    EXPECT_NE(profiles.lastError().find(kNewer), std::string::npos) << profiles.lastError();
}

TEST_F(PowerProfilesClientTest, ListsReadsAndSetsTheProfile) {
    startTemplate("power_profiles_daemon", kHadess);
    PowerProfilesClient profiles(*system_);
    EXPECT_TRUE(profiles.available());
    EXPECT_EQ(profiles.profiles(), (std::vector<std::string>{"power-saver", "balanced", "performance"}));
    EXPECT_EQ(profiles.activeProfile(), std::optional<std::string>("balanced"));
    EXPECT_TRUE(profiles.setActiveProfile("power-saver")) << profiles.lastError();
    EXPECT_EQ(mockCall(kHadess, kHadessPath, "org.freedesktop.DBus.Properties.Get", {kHadess, "ActiveProfile"}),
              "(<'power-saver'>,)\n");
    EXPECT_EQ(profiles.lastError(), "");
}

TEST_F(PowerProfilesClientTest, ProfileChangedFromTheDesktopIsAnnounced) {
    startTemplate("power_profiles_daemon", kHadess);
    PowerProfilesClient profiles(*system_);
    std::mutex mutex;
    std::vector<std::string> seen;
    profiles.onActiveProfileChanged([&](const std::string& profile) {
        std::lock_guard lock(mutex);
        seen.push_back(profile);
    });
    auto count = [&] {
        std::lock_guard lock(mutex);
        return seen.size();
    };
    for (const char* profile : {"<'performance'>", "<'power-saver'>"})
        mockCall(kHadess, kHadessPath, "org.freedesktop.DBus.Properties.Set", {kHadess, "ActiveProfile", profile});
    ASSERT_TRUE(test::eventually([&] { return count() >= 2; }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(seen, (std::vector<std::string>{"performance", "power-saver"}));
}

// A daemon that answers only under the newer name is found and followed there.
TEST_F(PowerProfilesClientTest, NewerNameIsUsedWhenTheFirstIsAbsent) {
    ASSERT_TRUE(bus_->startMock("newer", kNewer, {kNewer, kNewerPath, kNewer})) << bus_->failure();
    mockCall(kNewer, kNewerPath, "org.freedesktop.DBus.Mock.AddProperty", {kNewer, "ActiveProfile", "<'balanced'>"});
    PowerProfilesClient profiles(*system_);
    std::mutex mutex;
    std::vector<std::string> seen;
    profiles.onActiveProfileChanged([&](const std::string& profile) {
        std::lock_guard lock(mutex);
        seen.push_back(profile);
    });
    EXPECT_TRUE(profiles.available()) << profiles.lastError();
    EXPECT_EQ(profiles.activeProfile(), std::optional<std::string>("balanced"));
    EXPECT_TRUE(profiles.setActiveProfile("performance")) << profiles.lastError();
    ASSERT_TRUE(test::eventually([&] {
        std::lock_guard lock(mutex);
        return !seen.empty();
    }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(seen, std::vector<std::string>{"performance"});
}

}  // namespace
}  // namespace nelvo
