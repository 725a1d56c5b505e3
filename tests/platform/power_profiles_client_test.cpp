/*
 * Drives PowerProfilesClient against a mocked power profiles daemon: reading and setting the
 * profile, holding and releasing one, and hearing of changes. The daemon may be found under either
 * of two bus names, and the client has to work with the one that answers. Handlers add what they
 * hear to a list under a mutex, and the test polls that list before it compares. The mock's
 * properties and call log show what really reached the daemon.
 */
#include "platform/linux/power_profiles_client.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/dbus_fixture.h"
#include "support/bus_names.h"

namespace nelvo {
namespace {
using namespace test::bus;

constexpr const char* kNewer = "org.freedesktop.UPower.PowerProfiles";
constexpr const char* kNewerPath = "/org/freedesktop/UPower/PowerProfiles";

using PowerProfilesClientTest = DbusFixture;

// With neither name on the bus the error must mention both, so that the reader sees that the
// second was tried as well.
TEST_F(PowerProfilesClientTest, AbsentDaemonOffersNothing) {
    PowerProfilesClient profiles(*system_);
    EXPECT_FALSE(profiles.available());
    EXPECT_EQ(profiles.profiles(), std::vector<std::string>{});
    EXPECT_EQ(profiles.activeProfile(), std::nullopt);
    EXPECT_FALSE(profiles.setActiveProfile("power-saver"));
    EXPECT_NE(profiles.lastError().find(kProfiles), std::string::npos) << profiles.lastError();
    EXPECT_NE(profiles.lastError().find(kNewer), std::string::npos) << profiles.lastError();
}

TEST_F(PowerProfilesClientTest, ListsReadsAndSetsTheProfile) {
    startTemplate("power_profiles_daemon", kProfiles);
    PowerProfilesClient profiles(*system_);
    EXPECT_TRUE(profiles.available());
    EXPECT_EQ(profiles.profiles(), (std::vector<std::string>{"power-saver", "balanced", "performance"}));
    EXPECT_EQ(profiles.activeProfile(), std::optional<std::string>("balanced"));
    EXPECT_TRUE(profiles.setActiveProfile("power-saver")) << profiles.lastError();
    EXPECT_EQ(mockCall(kProfiles, kProfilesPath, "org.freedesktop.DBus.Properties.Get", {kProfiles, "ActiveProfile"}),
              "(<'power-saver'>,)\n");
    EXPECT_EQ(profiles.lastError(), "");
}

// What a change says: the profile, the number of holds after it (the real
// daemon sends them together) and a degraded performance.
TEST_F(PowerProfilesClientTest, ChangesAreAnnouncedWithTheHoldsAndTheDegradation) {
    startTemplate("power_profiles_daemon", kProfiles);
    PowerProfilesClient profiles(*system_);
    std::mutex mutex;
    std::vector<PowerProfilesClient::Change> seen;
    profiles.onChanged([&](const PowerProfilesClient::Change& change) {
        std::lock_guard lock(mutex);
        seen.push_back(change);
    });
    // Locks for itself, so it is called before the test takes the lock for its final comparisons;
    // std::mutex cannot be locked twice by one thread.
    auto count = [&] {
        std::lock_guard lock(mutex);
        return seen.size();
    };
    mockCall(kProfiles, kProfilesPath, "org.freedesktop.DBus.Properties.Set", {kProfiles, "ActiveProfile", "<'performance'>"});
    ASSERT_TRUE(test::eventually([&] { return count() >= 1; }));
    // Both properties travel in one update and must arrive as one change. The list has two
    // entries, so holds is 2.
    mockCall(kProfiles, kProfilesPath, "org.freedesktop.DBus.Mock.UpdateProperties",
             {kProfiles, "{'ActiveProfile': <'power-saver'>, 'ActiveProfileHolds': <[{'Profile': <'power-saver'>}, "
                       "{'Profile': <'performance'>}]>}"});
    ASSERT_TRUE(test::eventually([&] { return count() >= 2; }));
    // The profile is not part of this update, so activeProfile stays empty: a field without a
    // value means "not mentioned". An empty list is mentioned, and gives holds the value 0.
    mockCall(kProfiles, kProfilesPath, "org.freedesktop.DBus.Mock.UpdateProperties",
             {kProfiles, "{'ActiveProfileHolds': <@aa{sv} []>, 'PerformanceDegraded': <'lap-detected'>}"});
    ASSERT_TRUE(test::eventually([&] { return count() >= 3; }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(seen[0].activeProfile, std::optional<std::string>("performance"));
    EXPECT_EQ(seen[0].holds, std::nullopt);
    EXPECT_EQ(seen[1].activeProfile, std::optional<std::string>("power-saver"));
    EXPECT_EQ(seen[1].holds, std::optional<size_t>(2));
    EXPECT_EQ(seen[2].activeProfile, std::nullopt);
    EXPECT_EQ(seen[2].holds, std::optional<size_t>(0));
    EXPECT_EQ(seen[2].performanceDegraded, std::optional<std::string>("lap-detected"));
}

// A hold is asked for with a reason and Nelvo's name, and released by its
// cookie; the daemon's ProfileReleased reaches the handler.
TEST_F(PowerProfilesClientTest, HoldsReleasesAndHearsAReleasedHold) {
    startTemplate("power_profiles_daemon", kProfiles);
    PowerProfilesClient profiles(*system_);
    std::mutex mutex;
    std::vector<uint32_t> released;
    profiles.onProfileReleased([&](uint32_t cookie) {
        std::lock_guard lock(mutex);
        released.push_back(cookie);
    });
    // The template's empty list has a type of its own; the daemon's is aa{sv}.
    EXPECT_EQ(profiles.holdCount(), std::nullopt);
    mockCall(kProfiles, kProfilesPath, "org.freedesktop.DBus.Properties.Set", {kProfiles, "ActiveProfileHolds", "<@aa{sv} []>"});
    EXPECT_EQ(profiles.holdCount(), std::optional<size_t>(0));
    // The cookie is the key to the hold: it is empty if the daemon refused, and releaseProfile
    // needs the same number back.
    const std::optional<uint32_t> cookie = profiles.holdProfile("performance", "a mode");
    ASSERT_TRUE(cookie) << profiles.lastError();
    EXPECT_NE(bus_->callLog("power_profiles_daemon").find("HoldProfile \"performance\" \"a mode\" \"nelvo\""),
              std::string::npos)
        << bus_->callLog("power_profiles_daemon");
    EXPECT_TRUE(profiles.releaseProfile(*cookie)) << profiles.lastError();
    // A cookie the daemon did not hand out here; the refusal must come back as false with a reason
    // in lastError.
    EXPECT_FALSE(profiles.releaseProfile(*cookie + 40));
    EXPECT_NE(profiles.lastError(), "");
    // Holding must not be done by writing ActiveProfile, which would change the user's own choice.
    // The space at the end of the searched text matters: without it the test's own Set of
    // ActiveProfileHolds above would match.
    EXPECT_EQ(bus_->callLog("power_profiles_daemon").find("Set /net/hadess/PowerProfiles net.hadess.PowerProfiles.ActiveProfile "), std::string::npos);

    // The mock sends cookie 7 whatever was held before, so this checks that the number reaches the
    // handler unchanged.
    mockCall(kProfiles, kProfilesPath, "org.freedesktop.DBus.Mock.EmitSignal",
             {kProfiles, "ProfileReleased", "u", "[<uint32 7>]"});
    ASSERT_TRUE(test::eventually([&] {
        std::lock_guard lock(mutex);
        return !released.empty();
    }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(released, std::vector<uint32_t>{7});
}

// A daemon that answers only under the newer name is found and followed there.
TEST_F(PowerProfilesClientTest, NewerNameIsUsedWhenTheFirstIsAbsent) {
    // This mock is bare and has no template, so the property the client reads has to be added by
    // hand before the client is built.
    ASSERT_TRUE(bus_->startMock("newer", kNewer, {kNewer, kNewerPath, kNewer})) << bus_->failure();
    mockCall(kNewer, kNewerPath, "org.freedesktop.DBus.Mock.AddProperty", {kNewer, "ActiveProfile", "<'balanced'>"});
    PowerProfilesClient profiles(*system_);
    std::mutex mutex;
    std::vector<std::string> seen;
    profiles.onChanged([&](const PowerProfilesClient::Change& change) {
        std::lock_guard lock(mutex);
        // A change may leave the profile out, and reading an empty optional is undefined, so such
        // changes are passed over.
        if (change.activeProfile) seen.push_back(*change.activeProfile);
    });
    EXPECT_TRUE(profiles.available()) << profiles.lastError();
    EXPECT_EQ(profiles.activeProfile(), std::optional<std::string>("balanced"));
    // The call has to go to the newer interface, and the change it causes has to come back from
    // there too: this checks the setter and the signal subscription together.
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
