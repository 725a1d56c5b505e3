/*
 * Runs LogindClient against a mocked logind on a private bus and checks both directions: calls
 * that go out and signals that come in. Most tests start the mock first, then build the client on
 * the fixture's system connection and compare its answers with the mock's call log or its
 * properties. A failed call has to stay apart from a negative answer, so the queries return an
 * optional and the reason is left in lastError. Where an effect arrives with a delay, the test
 * polls for it instead of checking at once.
 */
#include "platform/linux/logind_client.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/dbus_fixture.h"
#include "support/bus_names.h"

namespace nelvo {
namespace {
using namespace test::bus;


// Starting logind is left to each test and not done in a SetUp, because the first one needs a bus
// without it.
class LogindClientTest : public DbusFixture {
protected:
    void startLogind() { startTemplate("logind", kLogind); }
    // Gives logind's own list as printed text, so a test sees the inhibitor as the service holds
    // it, not as the client believes it to be.
    std::string inhibitors() {
        return mockCall(kLogind, kLogindPath, "org.freedesktop.login1.Manager.ListInhibitors", {});
    }
};

TEST_F(LogindClientTest, AbsentServiceFailsEveryCallWithTheReason) {
    LogindClient logind(*system_);
    EXPECT_FALSE(logind.available());
    EXPECT_NE(logind.lastError().find(kLogind), std::string::npos) << logind.lastError();

    // Every call is reduced to "did it succeed", whatever it returns: a bool, an optional or a
    // descriptor. has_value() matters here: without logind canSuspend must be empty, and an
    // optional holding false would count as an answer and fail the check.
    const std::vector<std::pair<const char*, std::function<bool()>>> calls = {
        {"suspend", [&] { return logind.suspend(); }},
        {"hibernate", [&] { return logind.hibernate(); }},
        {"setBrightness", [&] { return logind.setBrightness("backlight", "intel_backlight", 10); }},
        {"canSuspend", [&] { return logind.canSuspend().has_value(); }},
        {"canHibernate", [&] { return logind.canHibernate().has_value(); }},
        {"blockInhibited", [&] { return logind.blockInhibited("sleep").has_value(); }},
        {"inhibitIdle", [&] { return logind.inhibitIdle("video") >= 0; }},
    };
    for (const auto& [name, call] : calls) {
        EXPECT_FALSE(call()) << name;
        EXPECT_NE(logind.lastError().find("ServiceUnknown"), std::string::npos) << name << ": " << logind.lastError();
    }
}

TEST_F(LogindClientTest, SleepAndBrightnessCallsReachLogind) {
    startLogind();
    // The mock has no sessions: give it the caller's own, with SetBrightness.
    mockCall(kLogind, kLogindPath, "org.freedesktop.DBus.Mock.AddObject",
             {"/org/freedesktop/login1/session/auto", "org.freedesktop.login1.Session", "{}",
              "[('SetBrightness', 'ssu', '', '')]"});
    LogindClient logind(*system_);
    EXPECT_TRUE(logind.available());
    EXPECT_TRUE(logind.suspend()) << logind.lastError();
    EXPECT_TRUE(logind.hibernate()) << logind.lastError();
    EXPECT_TRUE(logind.setBrightness("backlight", "intel_backlight", 4800)) << logind.lastError();
    // Successful calls must leave no reason behind, or a caller would report an old failure.
    EXPECT_EQ(logind.lastError(), "");

    std::string log = bus_->callLog("logind");
    // Never interactive: a background program must not ask for a password.
    EXPECT_NE(log.find(" Suspend False\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" Hibernate False\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" SetBrightness \"backlight\" \"intel_backlight\" 4800\n"), std::string::npos) << log;
}

// The client turns logind's text answer into a bool: "yes" is true and the other three are false.
// "challenge" would need the user to authenticate, so it counts as no. The expected values are
// filled optionals, since "no" is an answer and not a failed call.
TEST_F(LogindClientTest, OnlyYesMeansTheMachineCanSleep) {
    startLogind();
    LogindClient logind(*system_);
    const std::vector<std::pair<std::string, bool>> answers = {
        {"yes", true}, {"no", false}, {"na", false}, {"challenge", false}};
    for (const auto& [answer, expected] : answers) {
        for (const char* method : {"CanSuspend", "CanHibernate"}) {
            // Replaces the method's answer while the client lives on. A client that remembered its
            // first answer, "yes", would fail in the next round.
            mockCall(kLogind, kLogindPath, "org.freedesktop.DBus.Mock.AddMethod",
                     {"org.freedesktop.login1.Manager", method, "", "s", "ret = '" + answer + "'"});
        }
        EXPECT_EQ(logind.canSuspend(), std::optional<bool>(expected)) << answer;
        EXPECT_EQ(logind.canHibernate(), std::optional<bool>(expected)) << answer;
    }
}

// The inhibitor lives as long as its descriptor, and the descriptor belongs to the caller: nothing
// but closing it ends the hold here.
TEST_F(LogindClientTest, IdleInhibitorLastsUntilTheDescriptorIsClosed) {
    startLogind();
    LogindClient logind(*system_);
    int fd = logind.inhibitIdle("playing a video");
    ASSERT_GE(fd, 0) << logind.lastError();
    EXPECT_NE(inhibitors().find("('idle', 'Nelvo', 'playing a video', 'block'"), std::string::npos) << inhibitors();
    close(fd);
    // logind notices the closed descriptor in its own time, so the list is polled until the entry
    // is gone.
    EXPECT_TRUE(test::eventually([&] { return inhibitors().find("Nelvo") == std::string::npos; })) << inhibitors();
}

// BlockInhibited is a list separated by colons, and an entry must match as a whole. In
// "handle-idle-action" a plain text search would find "idle" at offset 7 and report an inhibitor
// that nobody holds.
TEST_F(LogindClientTest, AnInhibitorIsOneEntryOfTheBlockList) {
    startLogind();
    LogindClient logind(*system_);
    // A logind that has no such property answers with an error, not a guess.
    EXPECT_EQ(logind.blockInhibited("sleep"), std::nullopt);
    EXPECT_NE(logind.lastError().find("BlockInhibited"), std::string::npos) << logind.lastError();

    mockCall(kLogind, kLogindPath, "org.freedesktop.DBus.Mock.AddProperty",
             {"org.freedesktop.login1.Manager", "BlockInhibited", "<''>"});
    struct Case {
        std::string list;
        bool sleep;
        bool idle;
    };
    const std::vector<Case> lists = {{"", false, false},
                                     {"sleep", true, false},
                                     {"shutdown:sleep:idle", true, true},
                                     {"idle:handle-suspend-key:handle-lid-switch", false, true},
                                     {"handle-idle-action", false, false}};
    for (const auto& [list, sleep, idle] : lists) {
        mockCall(kLogind, kLogindPath, "org.freedesktop.DBus.Properties.Set",
                 {"org.freedesktop.login1.Manager", "BlockInhibited", "<'" + list + "'>"});
        EXPECT_EQ(logind.blockInhibited("sleep"), std::optional<bool>(sleep)) << list;
        EXPECT_EQ(logind.blockInhibited("idle"), std::optional<bool>(idle)) << list;
    }
}

// Three signals are sent and two may arrive. The foreign one goes first and also says true, so if
// it were accepted the list would begin true, true and the final comparison would fail.
TEST_F(LogindClientTest, PrepareForSleepArrivesInOrderAndOnlyFromLogind) {
    startLogind();
    LogindClient logind(*system_);
    std::mutex mutex;
    std::vector<bool> seen;
    logind.onPrepareForSleep([&](bool starting) {
        std::lock_guard lock(mutex);
        seen.push_back(starting);
    });
    // Takes the mutex itself, so it must not be called while the test holds it. That is why the
    // lock for the final comparison is taken after the polling has ended.
    auto count = [&] {
        std::lock_guard lock(mutex);
        return seen.size();
    };
    // Any program may send a signal straight to us; one that does not own
    // logind's name cannot put the program to sleep.
    ASSERT_TRUE(bus_->emit(kLogindPath, "org.freedesktop.login1.Manager.PrepareForSleep", {"true"},
                           system_->uniqueName()))
        << bus_->failure();
    for (const char* starting : {"[<true>]", "[<false>]"}) {
        mockCall(kLogind, kLogindPath, "org.freedesktop.DBus.Mock.EmitSignal",
                 {"org.freedesktop.login1.Manager", "PrepareForSleep", "b", starting});
    }
    ASSERT_TRUE(test::eventually([&] { return count() >= 2; }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace nelvo
