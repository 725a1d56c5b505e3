// The main window's power broadcasts: suspend stops the monitor, a resume from
// suspend or standby starts it and asks for the re-apply, a power-status
// change runs the monitor's power-change protocol, anything else nothing. And
// the nelvo-sim commands that post them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "control/command_registry.h"
#include "control/power_event_commands.h"
#include "modes/profiles.h"
#include "monitor/monitor_fixture.h"
#include "monitor/periodic_tick.h"
#include "monitor/monitor_state.h"

namespace nelvo {
namespace {

using ::testing::ElementsAre;

class PowerBroadcast : public test::MonitorFixtureBase {
protected:
    PowerBroadcast() : MonitorFixtureBase(100000, test::Sleeps::Stepped) {}

    void TearDown() override {
        if (globalState.monitorFinished.load() == 0) broadcastWhileTheClockRuns(kPowerSuspend);
        MonitorFixtureBase::TearDown();
    }

    // A broadcast handled on a thread of its own while the clock moves on, for
    // the handler that waits for the monitor thread's end (suspend).
    void broadcastWhileTheClockRuns(uintptr_t event) {
        std::atomic<bool> done{false};
        std::thread window([&] {
            onPowerBroadcast(event);
            done = true;
        });
        while (!done) {
            clock.advance(50);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        window.join();
    }

    // Moves the clock on by whole monitor cycles, one at a time.
    void cycles(int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(clock.waitForSleepers(1));
            clock.advance(kMonitorCycleMs);
        }
        ASSERT_TRUE(clock.waitForSleepers(1));
    }

    bool monitorRuns() const { return globalState.monitorFinished.load() == 0; }
};

TEST_F(PowerBroadcast, ResumeStartsTheMonitorWhichReappliesOnceAfterSixFullPasses) {
    for (uintptr_t resume : {kPowerResumeSuspend, kPowerResumeStandby}) {
        monitorState().resumeCount = 3;  // left over from an earlier resume
        monitorState().resumePending = 0;
        onPowerBroadcast(resume);
        EXPECT_TRUE(monitorRuns()) << resume;
        EXPECT_EQ(monitorState().resumePending.load(), 1) << resume;
        EXPECT_EQ(monitorState().resumeCount.load(), 0) << resume;

        cycles(4 * 8);  // eight full passes
        EXPECT_EQ(hooks.count("restoreStoredMode"), 1) << resume;
        EXPECT_EQ(hooks.count("applyDeviceStatesForResume"), 1) << resume;
        EXPECT_EQ(monitorState().resumePending.load(), 0) << resume;

        broadcastWhileTheClockRuns(kPowerSuspend);
        EXPECT_FALSE(monitorRuns()) << resume;
        EXPECT_EQ(monitorState().stopRequested.load(), 1) << resume;
        hooks.calls.clear();
    }
}

TEST_F(PowerBroadcast, SuspendStopsARunningMonitorAndWaitsForItsEnd) {
    startMonitor();
    cycles(1);
    broadcastWhileTheClockRuns(kPowerSuspend);
    EXPECT_FALSE(monitorRuns());
    // Another suspend with nothing running only asks.
    broadcastWhileTheClockRuns(kPowerSuspend);
    EXPECT_FALSE(monitorRuns());
}

TEST_F(PowerBroadcast, StatusChangesQueueOneEventUntilTheSecondCancelsIt) {
    onPowerBroadcast(kPowerStatusChange);
    EXPECT_EQ(eventQueue()->count(), 1);
    EXPECT_TRUE(powerChangePending());
    onPowerBroadcast(kPowerStatusChange);
    EXPECT_EQ(eventQueue()->count(), 1);
    EXPECT_FALSE(powerChangePending());
    onPowerBroadcast(kPowerStatusChange);
    EXPECT_EQ(eventQueue()->count(), 2);
    EXPECT_FALSE(monitorRuns()) << "a status change starts nothing";
}

TEST_F(PowerBroadcast, OtherCodesDoNothing) {
    // Battery low, automatic resume, query suspend, OEM event, and codes past them.
    for (uintptr_t event : {0u, 1u, 5u, 6u, 9u, 11u, 18u, 0x8013u}) {
        onPowerBroadcast(event);
        EXPECT_FALSE(monitorRuns()) << event;
        EXPECT_EQ(monitorState().resumePending.load(), 0) << event;
        EXPECT_EQ(eventQueue()->count(), 0) << event;
        EXPECT_EQ(monitorState().stopRequested.load(), 0) << event;
    }
}

TEST(PowerEventCommands, EachPostsItsBroadcastToTheWindow) {
    Platform platform;
    CommandRegistry commands;
    addPowerEventCommands(commands, platform);
    EXPECT_EQ(commands.run("suspend").error, "suspend: there is no window");

    test::FakeWindowHost window;
    window.loopEnded = true;  // nothing here runs on the window's thread
    platform.window = &window;
    for (const char* line : {"suspend", "resume", "standby-resume", "power-status-change"})
        EXPECT_EQ(commands.run(line).error, std::nullopt) << line;
    EXPECT_EQ(commands.run("resume now").error, "resume: expected no arguments");
    EXPECT_THAT(window.postedLines(), ElementsAre("536 4 0", "536 7 0", "536 8 0", "536 10 0"));
}

}  // namespace
}  // namespace nelvo
