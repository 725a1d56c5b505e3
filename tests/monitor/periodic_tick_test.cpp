// The periodic tick called straight from the test thread: the phase counter,
// the full pass and its steps in order, the pacing counters and the hand-over
// to window timer 1.
#include <gtest/gtest.h>

#include "monitor/periodic_tick.h"
#include "monitor_fixture.h"
#include "monitor/monitor_state.h"
#include "support/program_state.h"

namespace nelvo {
namespace {

// These tests call periodicTick straight from the test thread, so each result is there when the
// call returns and the settle wait of a hand-over costs no real time. Ids other than 1 take the
// monitor-cycle path, where four calls make one full pass; id 1 takes the window-timer path, which
// reads the power status. The recording hooks show which steps ran and in what order, while
// monitorState() holds the phase and pacing counters that carry over from call to call. fullPasses
// relies on the phase being 0 on entry, so tests that use ticks directly complete a group of four
// before they count passes.
class PeriodicTick : public test::MonitorFixtureBase {
protected:
    PeriodicTick() : MonitorFixtureBase(50000, test::Sleeps::Instant) {}

    // Runs `n` monitor cycles (timer id 0).
    void ticks(int n, int timerId = 0) {
        for (int i = 0; i < n; ++i) periodicTick(timerId);
    }
    // Runs `n` full passes.
    void fullPasses(int n) { ticks(4 * n); }
};

TEST_F(PeriodicTick, EveryFourthCallIsAFullPassAndAnyIdButOneIsACycle) {
    std::vector<int> phases;
    for (int i = 0; i < 8; ++i) {
        periodicTick(i % 2 == 0 ? 0 : 2);  // a timer id other than 1 is a monitor cycle
        phases.push_back(monitorState().tickPhase.load());
    }
    // The counter wraps on the fourth call, so phase 0 after a call means that call was the full
    // pass.
    EXPECT_EQ(phases, (std::vector<int>{1, 2, 3, 0, 1, 2, 3, 0}));
    EXPECT_EQ(hooks.count("idleStep"), 2);
    EXPECT_EQ(monitorState().idleCheckCounter.load(), 2);
    EXPECT_EQ(monitorState().keepAwakeCounter.load(), 2);
}

TEST_F(PeriodicTick, RepaintsOnTheOtherPhasesOnlyWhileChargingWithTheWindowShown) {
    struct Case {
        bool charging, shown;
        int repaints;
    };
    // Four ticks give three repaints at most, because the fourth is the full pass. They also bring
    // the phase back to 0, so each case starts aligned.
    for (Case c : {Case{true, true, 3}, Case{true, false, 0}, Case{false, true, 0}}) {
        hooks.calls.clear();
        hooks.charging = c.charging;
        hooks.shown = c.shown;
        ticks(4);
        EXPECT_EQ(hooks.count("repaintNow"), c.repaints) << c.charging << c.shown;
    }
}

TEST_F(PeriodicTick, FullPassRunsItsStepsInOrder) {
    // The sampler reads zero until the query has been looked up, so this has to come before the
    // passes.
    lookUpProcessorTimeQuery();
    hooks.shown = true;
    hooks.mode = 4;
    hooks.vidSupported = true;
    globalState.DynVIDtimer = 100;  // the engine counts a low check and switches nothing
    times.at(10, 30);
    ticks(3);
    // The window is shown but charging is off by default, so the first three phases don't even
    // repaint.
    EXPECT_TRUE(hooks.calls.lines().empty());
    ticks(1);
    EXPECT_EQ(hooks.calls.lines(),
              (std::vector<std::string>{"idleStep", "setSliderLock 0", "evaluateDynamicMode",
                                        "countDownBrightnessHoldOff", "refreshStatus"}));
    EXPECT_EQ(monitorState().vidLowCount.load(), 1) << "the VID engine ran for Dynamic Switching";
    EXPECT_EQ(monitorState().idleCheckCounter.load(), 1);
    EXPECT_EQ(monitorState().statusCounter.load(), 0) << "not advanced while the window is shown";
}

TEST_F(PeriodicTick, SlidersAndDynamicSwitchingFollowTheModeAndTheWindow) {
    struct Case {
        bool shown;
        int mode;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {true, 4, {"setSliderLock 0", "evaluateDynamicMode"}},
        {true, 1, {"setSliderLock 1"}},
        {true, 3, {"setSliderLock 1"}},
        {false, 4, {"evaluateDynamicMode"}},
        {false, 0, {}},
    };
    for (const Case& c : cases) {
        hooks.shown = c.shown;
        hooks.mode = c.mode;
        // Three quiet phases run first and their calls are dropped, which leaves only the full
        // pass's own calls to compare.
        ticks(3);
        hooks.calls.clear();
        ticks(1);
        std::vector<std::string> seen;
        // Other hooks such as idleStep and refreshStatus also record here; only the two kinds of
        // call under test are kept, in their order.
        for (const auto& line : hooks.calls.lines()) {
            if (line.rfind("setSliderLock", 0) == 0 || line == "evaluateDynamicMode") seen.push_back(line);
        }
        EXPECT_EQ(seen, c.calls) << "shown " << c.shown << " mode " << c.mode;
    }
}

TEST_F(PeriodicTick, StatusPassEveryTenthFullPassHiddenAndEveryPassShown) {
    // The window starts hidden, so nine passes only advance the counter and the tenth does the
    // status work. Once shown, four passes give four refreshes.
    fullPasses(9);
    EXPECT_EQ(hooks.count("refreshStatus"), 0);
    fullPasses(1);
    EXPECT_EQ(hooks.count("refreshStatus"), 1);
    EXPECT_EQ(hooks.count("countDownBrightnessHoldOff"), 1);
    fullPasses(10);
    EXPECT_EQ(hooks.count("refreshStatus"), 2);

    hooks.calls.clear();
    hooks.shown = true;
    fullPasses(4);
    EXPECT_EQ(hooks.count("refreshStatus"), 4);
    EXPECT_EQ(hooks.count("countDownBrightnessHoldOff"), 4);
}

TEST_F(PeriodicTick, OnMainsTimerModeTheFullPassNeitherSamplesNorWatchesIdleness) {
    lookUpProcessorTimeQuery();
    setMainsTimerMode(true);
    times.at(1, 4);
    fullPasses(1);
    // One second passes on four processors with one processor-second idle, so 3 of 4 are busy: 75.
    // An average still at 0 therefore proves that no sample was taken.
    times.at(2, 5);  // a sample now would read 75
    fullPasses(1);
    EXPECT_EQ(hooks.count("idleStep"), 0);
    EXPECT_EQ(monitorState().idleCheckCounter.load(), 0);
    EXPECT_EQ(monitorState().cpuLoadAverage.load(), 0);

    setMainsTimerMode(false);
    // With the mode off, the reading still set for 2 s becomes the first sample, which is 0. The
    // one at 3 s gives 75, and (0 + 75) / 2 truncates to 37.
    fullPasses(1);
    times.at(3, 6);
    fullPasses(1);
    EXPECT_EQ(monitorState().cpuLoadAverage.load(), 37) << "samples 0 then 75";
    EXPECT_EQ(monitorState().idleCheckCounter.load(), 2);
}

TEST_F(PeriodicTick, ResumeReappliesOnTheSixthFullPass) {
    monitorState().resumePending = 1;
    monitorState().resumeCount = 0;
    fullPasses(5);
    EXPECT_EQ(monitorState().resumeCount.load(), 5);
    EXPECT_EQ(hooks.count("applyDeviceStatesForResume"), 0);
    // Clearing here makes the first recorded lines those of the sixth pass, which shows that the
    // resume steps run ahead of the idle step.
    hooks.calls.clear();
    fullPasses(1);
    std::vector<std::string> lines = hooks.calls.lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
              (std::vector<std::string>{"clearPanelCut", "applyDeviceStatesForResume",
                                        "restoreStoredMode"}));
    EXPECT_EQ(monitorState().resumePending.load(), 0);
    EXPECT_EQ(monitorState().resumeCount.load(), 0);
    // The calls were last cleared before the sixth pass, so a count of 1 means ten further passes
    // did not reapply the states.
    fullPasses(10);
    EXPECT_EQ(hooks.count("applyDeviceStatesForResume"), 1);
}

TEST_F(PeriodicTick, VidEngineIsPacedByModeAndEngineState) {
    // With DynVIDsec large every engine call only counts itself.
    globalState.DynVIDsec = 1000;
    struct Case {
        bool supported;
        int mode;
        int engineOn;
        int callsIn20Passes;
    };
    // Mode 4 or a running engine gives a call on every pass, 20 in all. With neither, it is every
    // tenth pass, so 2. Without support there are none, even in mode 4 with the engine on.
    for (Case c : {Case{true, 4, 0, 20}, Case{true, 1, 1, 20}, Case{true, 1, 0, 2},
                   Case{false, 4, 1, 0}}) {
        hooks.vidSupported = c.supported;
        hooks.mode = c.mode;
        armVidEngine(c.engineOn != 0);
        // Both counters restart for each case, so the final value is that case's own number of
        // engine calls; 20 stays far below the limit of 1000.
        monitorState().vidSecondCounter = 0;
        monitorState().vidCheckCounter = 0;
        fullPasses(20);
        EXPECT_EQ(monitorState().vidSecondCounter.load(), c.callsIn20Passes)
            << "supported " << c.supported << " mode " << c.mode << " engine " << c.engineOn;
    }
}

TEST_F(PeriodicTick, KeepAwakeEveryTwentiethPassInDvdModeAndEverySixthHighLoadCheck) {
    globalState.SetThreadCPU = 0;  // every check finds the load high enough
    hooks.mode = 3;
    // One check per 20 passes makes five checks in 100 passes, one short of the request. The next
    // 20 passes bring the sixth, which sends it and sets the count back to 0.
    fullPasses(20 * 5);
    EXPECT_EQ(monitorState().keepAwakeCount.load(), 5);
    EXPECT_TRUE(display.calls().lines().empty());
    fullPasses(20);
    EXPECT_EQ(display.calls().lines(), std::vector<std::string>{"SetThreadExecutionState 2"});
    EXPECT_EQ(monitorState().keepAwakeCount.load(), 0);

    hooks.mode = 2;
    // Twelve checks would be enough for two more requests if mode 2 counted them.
    fullPasses(20 * 12);
    EXPECT_EQ(display.calls().lines().size(), 1u) << "only in DVD playback mode";
}

TEST(KeepDisplayAwake, CountsOnlyHighLoadChecksAndComparesUnsigned) {
    SimDisplayPower display;
    Platform p;
    p.displayPower = &display;
    setPlatform(&p);
    test::resetGlobalState();
    monitorState().keepAwakeCount = 0;
    globalState.SetThreadCPU = 30;
    struct Step {
        int32_t average;
        int32_t countAfter;
        size_t requests;
    };
    // The threshold is inclusive: 29 is not counted, 30 is. The averages 30, 90, 31, 50 and 50
    // bring the count to 5, and 10 in between neither adds nor resets. As unsigned, -1 is
    // 4294967295, so it is the sixth high check and triggers the request.
    const std::vector<Step> steps = {
        {29, 0, 0}, {30, 1, 0}, {90, 2, 0}, {10, 2, 0},  // low load leaves the count
        {31, 3, 0}, {50, 4, 0}, {50, 5, 0}, {-1, 0, 1},  // a negative average is huge unsigned
        {29, 0, 1},
    };
    for (const Step& s : steps) {
        monitorState().cpuLoadAverage = s.average;
        keepDisplayAwake();
        EXPECT_EQ(monitorState().keepAwakeCount.load(), s.countAfter) << s.average;
        EXPECT_EQ(display.calls().lines().size(), s.requests) << s.average;
    }
    // The platform and display are locals of this test, so the global pointer must be cleared
    // before they go out of scope. No fixture does it here, and the state changed above is put
    // back by hand too.
    setPlatform(nullptr);
    test::resetGlobalState();
    monitorState().cpuLoadAverage = 0;
    monitorState().keepAwakeCount = 0;
}

TEST_F(PeriodicTick, MainsFoundHandsOverToTheWindowTimerAndSwitchesACutPanelOn) {
    hooks.mainsOnRefresh = 1;
    hooks.panelCut = true;
    uint32_t sleptBefore = clock.slept();
    // The hidden window puts the first status refresh on the tenth pass, and the hook turns mains
    // timer mode on during it. The hand-over thus happens in the very last call.
    fullPasses(10);
    EXPECT_EQ(monitorState().stopRequested.load(), 1);
    EXPECT_EQ(clock.slept() - sleptBefore, kMonitorStopSettleMs);
    std::vector<std::string> lines = hooks.calls.lines();
    auto at = std::find(lines.begin(), lines.end(), "refreshStatus");
    ASSERT_NE(at, lines.end());
    // Comparing through to the end of the list also proves that nothing else was recorded after
    // the hand-over.
    EXPECT_EQ(std::vector<std::string>(at + 1, lines.end()),
              (std::vector<std::string>{"rememberInputCounters", "panelOnForMains", "detectDvdPlayer",
                                        "clearIdleState"}));
    EXPECT_EQ(logCount("AC mode and wmiobj resume LVDS"), 1);
    EXPECT_EQ(window.calls.lines(), std::vector<std::string>{"SetTimer 1 1000"});
}

TEST_F(PeriodicTick, MainsFoundWithThePanelOnOnlySetsTheTimer) {
    hooks.mainsOnRefresh = 1;
    fullPasses(10);
    EXPECT_EQ(hooks.count("panelOnForMains"), 0);
    EXPECT_EQ(hooks.count("clearIdleState"), 0);
    EXPECT_EQ(logCount("AC mode and wmiobj resume LVDS"), 0);
    EXPECT_EQ(window.calls.lines(), std::vector<std::string>{"SetTimer 1 1000"});
}

TEST_F(PeriodicTick, BatteryStatusKeepsTheThreadWithoutTouchingTheTimer) {
    // Each refresh sets the mode to off again, so three refreshes in 30 passes must cause neither
    // a SetTimer nor a KillTimer call.
    hooks.mainsOnRefresh = 0;
    fullPasses(30);
    EXPECT_EQ(hooks.count("refreshStatus"), 3);
    EXPECT_EQ(monitorState().stopRequested.load(), 0);
    EXPECT_TRUE(window.calls.lines().empty());
}

TEST_F(PeriodicTick, TimerBranchLeavesTheTimerOnMainsUnknownOrUnreadableStatus) {
    struct Case {
        uint8_t ac;
        bool readable;
    };
    setMainsTimerMode(true);
    // The last case reports 0, the value that would hand back to the thread if it could be read;
    // the failed read alone keeps the timer.
    for (Case c : {Case{1, true}, Case{255, true}, Case{0, false}}) {
        power.set(c.ac, c.readable);
        periodicTick(1);
        EXPECT_TRUE(mainsTimerModeOn()) << int(c.ac);
        EXPECT_TRUE(window.calls.lines().empty()) << int(c.ac);
    }
    EXPECT_EQ(power.reads(), 3);
    // Nothing else runs on mains power: no phase, no sample, no hook.
    EXPECT_EQ(monitorState().tickPhase.load(), 0);
    EXPECT_TRUE(hooks.calls.lines().empty());
    // 1 is the value while no monitor thread runs, so the timer path has not started one.
    EXPECT_EQ(globalState.monitorFinished.load(), 1);
    EXPECT_EQ(logCount("monitor start"), 0);
}

TEST_F(PeriodicTick, NothingRunsOnceShuttingDown) {
    globalState.ShuttingDown = 1;
    // Battery power would make the timer call start a thread. Zero reads show that the shutdown
    // check comes before the power query, just as the unchanged phase shows it comes before the
    // counter.
    power.set(0);
    ticks(8);
    periodicTick(1);
    EXPECT_EQ(monitorState().tickPhase.load(), 0);
    EXPECT_TRUE(hooks.calls.lines().empty());
    EXPECT_EQ(power.reads(), 0);
}

}  // namespace
}  // namespace nelvo
