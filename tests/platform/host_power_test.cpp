// This computer's idle sleep: Nelvo's own timers ask logind to suspend or
// hibernate once the session has been idle long enough, once per idle
// stretch, and never while a program holds a sleep or idle inhibitor. The
// DVD mode's keep-awake holds logind's and the session's idle inhibitors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dbus_fixture.h"
#include "platform/linux/host_power.h"
#include "platform/linux/linux_host_devices.h"
#include "platform/linux/logind_client.h"
#include "platform/linux/screen_saver_client.h"
#include "platform/linux/sysfs_backlight.h"
#include "platform/linux/sysfs_power_status.h"
#include "platform/linux/steady_clock.h"
#include "platform/ports/input_idle.h"
#include "platform/ports/window_messages.h"
#include "platform/sim/virtual_clock.h"
#include "support/fake_input_idle.h"
#include "support/program_runner.h"
#include "support/temp_folder.h"
#include "support/bus_names.h"

namespace nelvo {
namespace {
using namespace test::bus;

constexpr const char* kManager = "org.freedesktop.login1.Manager";
constexpr const char* kSessionManager = "org.gnome.SessionManager";
constexpr const char* kSessionManagerPath = "/org/gnome/SessionManager";
constexpr const char* kScreenSaver = "org.freedesktop.ScreenSaver";
constexpr const char* kScreenSaverPath = "/org/freedesktop/ScreenSaver";

// How often logind's mock was asked for `method`.
int logindCalls(test::PrivateDbus& bus, const std::string& method) {
    return test::countOf(bus.callLog("logind"), " " + method + "\n") + test::countOf(bus.callLog("logind"), " " + method + " ");
}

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
    int calls(const std::string& method) { return logindCalls(*bus_, method); }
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
    test::FakeInputIdle input_;
    SysfsBacklight backlight_{sys_.path() / "backlight"};
    SysfsPowerStatus status_{sys_.path() / "power_supply"};
    std::unique_ptr<LogindClient> logind_;
    std::unique_ptr<LinuxHostDevices> devices_;
    std::unique_ptr<HostPower> power_;
};

TEST_F(HostIdleSleep, SuspendsOncePerIdleStretch) {
    input_.lastInput = clock_.tickCount();
    power_->setIdleSleep(1, 0);
    ASSERT_TRUE(reaches("Suspend", 1, std::chrono::seconds(4))) << bus_->callLog("logind");
    // Still idle (the mock did not really sleep): no second request.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(calls("Suspend"), 1);
    // A key press starts a new stretch.
    input_.lastInput = clock_.tickCount();
    EXPECT_TRUE(reaches("Suspend", 2, std::chrono::seconds(4))) << bus_->callLog("logind");
    EXPECT_EQ(calls("Hibernate"), 0);
}

TEST_F(HostIdleSleep, HibernatesWhenItsTimeComesFirst) {
    input_.lastInput = clock_.tickCount() - 5000;
    power_->setIdleSleep(60, 2);
    EXPECT_TRUE(reaches("Hibernate", 1, std::chrono::seconds(3))) << bus_->callLog("logind");
    EXPECT_EQ(calls("Suspend"), 0);
}

TEST_F(HostIdleSleep, ASleepInhibitorPutsItOffAndNoTimerDoesNothing) {
    mockCall(kLogind, kLogindPath, "org.freedesktop.DBus.Mock.AddProperty",
             {"org.freedesktop.login1.Manager", "BlockInhibited", "<'sleep'>"});
    input_.lastInput = clock_.tickCount() - 5000;
    power_->setIdleSleep(1, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(calls("Suspend"), 0) << bus_->callLog("logind");

    // The inhibitor gone, the next idle stretch sleeps; with the timers off nothing does.
    mockCall(kLogind, kLogindPath, "org.freedesktop.DBus.Properties.Set",
             {"org.freedesktop.login1.Manager", "BlockInhibited", "<''>"});
    input_.lastInput = clock_.tickCount();
    EXPECT_TRUE(reaches("Suspend", 1, std::chrono::seconds(4))) << bus_->callLog("logind");
    power_->setIdleSleep(0, 0);
    input_.lastInput = clock_.tickCount() - 5000;
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_EQ(calls("Suspend"), 1);
}

// The timers on the virtual clock: a test moves time on and makes the
// timers look, then counts what logind was asked.
class HostIdleStretch : public DbusFixture {
protected:
    void SetUp() override {
        DbusFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        startTemplate("logind", kLogind);
        mockCall(kLogind, kLogindPath, "org.freedesktop.DBus.Mock.AddProperty", {kManager, "BlockInhibited", "<''>"});
        session_ = DbusConnection::openSession();
        ASSERT_NE(session_, nullptr);
        logind_ = std::make_unique<LogindClient>(*system_);
        screenSaver_ = std::make_unique<ScreenSaverClient>(*session_);
        HostServices services;
        services.logind = logind_.get();
        services.screenSaver = screenSaver_.get();
        devices_ = std::make_unique<LinuxHostDevices>(HostMapping{}, services, backlight_);
        power_ = std::make_unique<HostPower>(clock_, input_, *devices_, backlight_, status_, services, nullptr);
        input_.wobble = true;
        input_.lastInput = clock_.tickCount();
        HostPowerEvents events;
        events.powerBroadcast = [this](uintptr_t event) {
            std::lock_guard lock(mutex_);
            broadcasts_.push_back(event);
        };
        power_->start(std::move(events));
    }
    void TearDown() override {
        power_.reset();
        devices_.reset();
        screenSaver_.reset();
        logind_.reset();
        session_.reset();
    }
    int calls(const std::string& method) { return logindCalls(*bus_, method); }
    // Makes the timers look at the current time, twice: the second look
    // starts only once the first one's request (if any) has returned.
    void look() {
        for (int i = 0; i < 2; ++i) {
            const int before = input_.reads;
            power_->setIdleSleep(kTimeoutSeconds, 0);
            ASSERT_TRUE(test::eventually([&] { return input_.reads > before; }));
        }
    }
    void after(uint32_t seconds) {
        clock_.advance(seconds * 1000);
        look();
    }
    void startSessionManager() {
        ASSERT_TRUE(bus_->startMock("gsm", kSessionManager, {kSessionManager, kSessionManagerPath, kSessionManager}))
            << bus_->failure();
        sessionInhibits("False");
    }
    // GNOME session manager's IsInhibited answers `answer` (Python, of args[0], the flags).
    void sessionInhibits(const std::string& answer) {
        mockCall(kSessionManager, kSessionManagerPath, "org.freedesktop.DBus.Mock.AddMethod",
                 {kSessionManager, "IsInhibited", "u", "b", "ret = " + answer});
    }
    void blockInhibited(const std::string& list) {
        mockCall(kLogind, kLogindPath, "org.freedesktop.DBus.Properties.Set", {kManager, "BlockInhibited", "<'" + list + "'>"});
    }
    bool resumedSeen() {
        std::lock_guard lock(mutex_);
        return std::find(broadcasts_.begin(), broadcasts_.end(), kPowerResumeSuspend) != broadcasts_.end();
    }

    static constexpr uint32_t kTimeoutSeconds = 60;
    test::TempFolder sys_{"idle-sys"};
    VirtualClock clock_{100000};
    // Read as the X adapter reads it: the last input tick wobbles by a millisecond.
    test::FakeInputIdle input_;
    SysfsBacklight backlight_{sys_.path() / "backlight"};
    SysfsPowerStatus status_{sys_.path() / "power_supply"};
    std::unique_ptr<DbusConnection> session_;
    std::unique_ptr<LogindClient> logind_;
    std::unique_ptr<ScreenSaverClient> screenSaver_;
    std::unique_ptr<LinuxHostDevices> devices_;
    std::unique_ptr<HostPower> power_;
    std::mutex mutex_;
    std::vector<uintptr_t> broadcasts_;
};

TEST_F(HostIdleStretch, AWobblingIdleSourceGetsOneSuspendPerStretch) {
    after(kTimeoutSeconds - 1);
    EXPECT_EQ(calls("Suspend"), 0);
    after(1);
    look();
    after(1);
    EXPECT_EQ(calls("Suspend"), 1) << bus_->callLog("logind");

    // A key press, then the full timeout: the next stretch's one request.
    input_.lastInput = clock_.tickCount();
    after(kTimeoutSeconds - 1);
    EXPECT_EQ(calls("Suspend"), 1);
    after(1);
    after(10);
    EXPECT_EQ(calls("Suspend"), 2) << bus_->callLog("logind");
    EXPECT_EQ(calls("Hibernate"), 0);
}

TEST_F(HostIdleStretch, AfterAResumeTheFullTimeoutRunsAgain) {
    after(kTimeoutSeconds);
    ASSERT_EQ(calls("Suspend"), 1);
    // The machine slept and woke; nobody touched it. The idle source still
    // counts from before the suspend.
    for (const char* starting : {"[<true>]", "[<false>]"})
        mockCall(kLogind, kLogindPath, "org.freedesktop.DBus.Mock.EmitSignal", {kManager, "PrepareForSleep", "b", starting});
    ASSERT_TRUE(test::eventually([&] { return resumedSeen(); }));
    look();
    after(kTimeoutSeconds - 1);
    EXPECT_EQ(calls("Suspend"), 1) << bus_->callLog("logind");
    after(1);
    EXPECT_EQ(calls("Suspend"), 2) << bus_->callLog("logind");
}

TEST_F(HostIdleStretch, IdleAndSleepInhibitorsHoldSleepOffAndTheTimeoutRunsFromTheirEnd) {
    startSessionManager();
    struct Hold {
        const char* name;
        std::function<void()> take;
        std::function<void()> release;
    };
    const std::vector<Hold> holds = {
        {"logind idle", [&] { blockInhibited("idle"); }, [&] { blockInhibited(""); }},
        {"logind sleep", [&] { blockInhibited("handle-lid-switch:sleep"); }, [&] { blockInhibited(""); }},
        {"session manager idle", [&] { sessionInhibits("(args[0] & 8) != 0"); }, [&] { sessionInhibits("False"); }},
    };
    int expected = 0;
    for (const Hold& hold : holds) {
        SCOPED_TRACE(hold.name);
        input_.lastInput = clock_.tickCount();
        hold.take();
        after(kTimeoutSeconds + 1);
        EXPECT_EQ(calls("Suspend"), expected) << bus_->callLog("logind");
        // Still held half a minute later; then the film ends.
        after(30);
        hold.release();
        after(30);
        EXPECT_EQ(calls("Suspend"), expected) << bus_->callLog("logind");
        // The full timeout from the last time it was seen held.
        after(kTimeoutSeconds - 30 + 1);
        EXPECT_EQ(calls("Suspend"), ++expected) << bus_->callLog("logind");
    }
}

TEST_F(HostIdleStretch, KeepAwakeHoldsTheSessionsInhibitorUntilItLapses) {
    struct Desktop {
        const char* name;
        const char* service;
        const char* path;
        std::string inhibitArguments;
        std::string cookie;
        const char* uninhibit;
    };
    // GNOME has only its session manager; where the freedesktop screen saver
    // is there too, that one is taken.
    const std::vector<Desktop> desktops = {
        {"gsm", kSessionManager, kSessionManagerPath, "susu", "7", "Uninhibit"},
        {"screensaver", kScreenSaver, kScreenSaverPath, "ss", "42", "UnInhibit"},
    };
    const std::vector<std::string> expectedInhibit = {" Inhibit \"Nelvo\" 0 \"a video is playing\" 8\n",
                                                      " Inhibit \"Nelvo\" \"a video is playing\"\n"};
    for (size_t i = 0; i < desktops.size(); ++i) {
        const Desktop& d = desktops[i];
        SCOPED_TRACE(d.name);
        ASSERT_TRUE(bus_->startMock(d.name, d.service, {d.service, d.path, d.service})) << bus_->failure();
        mockCall(d.service, d.path, "org.freedesktop.DBus.Mock.AddMethods",
                 {d.service, "[('Inhibit', '" + d.inhibitArguments + "', 'u', 'ret = " + d.cookie + "'), ('" + d.uninhibit +
                                 "', 'u', '', '')]"});
        power_->keepDisplayOn();
        const std::string log = bus_->callLog(d.name);
        EXPECT_NE(log.find(expectedInhibit[i]), std::string::npos) << log;
        EXPECT_NE(mockCall(kLogind, kLogindPath, "org.freedesktop.login1.Manager.ListInhibitors", {}).find("'idle', 'Nelvo'"),
                  std::string::npos);
        // A minute without another request: both go.
        clock_.advance(61000);
        look();
        const std::string released = std::string(" ") + d.uninhibit + " " + d.cookie + "\n";
        EXPECT_TRUE(test::eventually([&] { return bus_->callLog(d.name).find(released) != std::string::npos; }))
            << bus_->callLog(d.name);
        EXPECT_TRUE(test::eventually([&] {
            return mockCall(kLogind, kLogindPath, "org.freedesktop.login1.Manager.ListInhibitors", {}).find("Nelvo") ==
                   std::string::npos;
        }));
    }
    EXPECT_EQ(test::countOf(bus_->callLog("gsm"), " Inhibit "), 1) << bus_->callLog("gsm");
}

}  // namespace
}  // namespace nelvo
