#include "monitor/idle_cutoff.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/global_state.h"
#include "devices/panel_cut_arming.h"
#include "hardware/vesk_io.h"
#include "monitor/dvd_detection.h"
#include "monitor/panel_switching.h"
#include "monitor/periodic_tick.h"
#include "monitor/processor_load.h"
#include "platform/ports/display_power.h"
#include "platform/ports/process_list.h"
#include "support/fake_platform.h"
#include "support/fake_process_list.h"
#include "monitor/monitor_state.h"
#include "devices/devices_state.h"

namespace nelvo {
namespace {

constexpr unsigned kKBPortRegister = 0x41;
const std::string kPanelOff = "GetLong32 4352 0";
const std::string kPanelOn = "GetLong32 4352 1";

// The monitor broadcast, recorded in the same trace as the WMI calls so their
// order shows.
class TraceDisplayPower : public DisplayPower {
public:
    explicit TraceDisplayPower(CallHistory& trace) : trace_(trace) {}
    void keepDisplayOn() override { trace_.record("SetThreadExecutionState 2"); }
    void monitorPower(bool on) override { trace_.record(on ? "MonitorPower -1" : "MonitorPower 2"); }

private:
    CallHistory& trace_;
};

// A battery-powered series-12 machine whose driver gives the input counters,
// with the idle cut-off armed (KBsec1 600, KBsec2 60) and the tick's passes
// driven one second apart from the test.
// Both timed cut-offs disarmed, nothing put off, no cut-off step installed.
void disarmPanelCuts() {
    for (auto* flag : {&devicesState().defaultCutEnabled, &devicesState().longBatteryEnabled,
                       &devicesState().deferDefault, &devicesState().deferLongB}) {
        *flag = 0;
    }
    setPanelCutStepHook(nullptr);
}

// The idle cut-off's own values back to their start: no idle wait, no input seen.
void forgetIdleInput() {
    monitorState().idleStart = 0;
    monitorState().lastInput = InputCounters{};
    clearIdleState();
}

class IdleCutoffTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakes_.platform.displayPower = &display_;
        fakes_.platform.processList = &processes_;
        VeskWMI* wmi = nullptr;
        ASSERT_EQ(InitVeskIO(&wmi), 0);
        globalState.veskMCsupport = 1;
        DriverDevice = 7;
        globalState.KBsec1 = 600;
        globalState.KBsec2 = 60;
        globalState.KBPort = kKBPortRegister;
        globalState.SeriesNumber = 12;
        fakes_.powerStatus.status.acLineStatus = 0;
        disarmPanelCuts();
        forgetIdleInput();
        monitorState().idleCheckCounter = 0;
        monitorState().cpuLoadAverage = 0;
        monitorState().dvdPlayerRunning = false;
        // As start-up leaves it.
        rememberInputCounters();
        startIdleTiming();
    }
    void TearDown() override {
        std::filesystem::remove("MediaList.txt");
        loadPlayerList();
        monitorState().dvdPlayerRunning = false;
        disarmPanelCuts();
        forgetIdleInput();
        monitorState().idleCheckCounter = 0;
        monitorState().cpuLoadAverage = 0;
        DriverDevice = kInvalidDriverHandle;
        ReleaseVeskIO();
    }

    // One full pass as the tick makes it, then one second passes.
    void pass() {
        monitorState().idleCheckCounter = (monitorState().idleCheckCounter + 1) % 30;
        idleStep();
        fakes_.clock.advance(1000);
    }
    // Passes until the panel goes off or `limit` passes are made; the number of passes made.
    int passesUntilCut(int limit) {
        for (int n = 1; n <= limit; ++n) {
            pass();
            if (monitorState().panelCut.load()) return n;
        }
        return -1;
    }
    void passes(int n) {
        for (int i = 0; i < n; ++i) pass();
    }
    void typeKey() { ++fakes_.vesk.counters[0]; }
    void moveTouchpad() { ++fakes_.vesk.counters[1]; }
    void runPlayer() {
        std::ofstream("MediaList.txt", std::ios::binary)
            << std::string("\xFF\xFEv\0l\0c\0.\0e\0x\0e\0,\0\r\0\n\0", 20);
        loadPlayerList();
        processes_.run({u"bash", u"VLC.EXE"});
    }
    void stopPlayer() { processes_.run({u"bash"}); }

    int count(const std::string& line) const { return fakes_.count(line); }
    int logCount(const std::string& message) const {
        std::string log = fakes_.log(), needle = "\t" + message + "\r\n";
        int n = 0;
        for (auto at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1)) ++n;
        return n;
    }
    uint32_t seconds() { return fakes_.clock.tickCount() / 1000; }

    test::FakePlatform fakes_;
    TraceDisplayPower display_{fakes_.trace_};
    test::FakeProcessList processes_;
};

// The wait starts at the 30-pass check that saw the input, so the panel goes
// off between 600 and 630 seconds after it, wherever in the cycle it falls.
TEST_F(IdleCutoffTest, PanelGoesOffBetween600And630SecondsAfterTheLastInput) {
    devicesState().defaultCutEnabled = 1;
    for (int offset : {0, 1, 14, 28, 29}) {
        SCOPED_TRACE(offset);
        forgetIdleInput();
        monitorState().idleCheckCounter = 0;
        rememberInputCounters();
        passes(offset);
        typeKey();
        uint32_t inputAt = fakes_.clock.tickCount();
        ASSERT_GT(passesUntilCut(700), 0);
        uint32_t cutAt = fakes_.clock.tickCount() - 1000;  // the pass that cut
        EXPECT_GE(cutAt - inputAt, 600000u);
        EXPECT_LE(cutAt - inputAt, 630000u);
    }
}

TEST_F(IdleCutoffTest, CutLogsTheWaitAndSwitchesThePanelOffOnce) {
    devicesState().defaultCutEnabled = 1;
    typeKey();
    ASSERT_GT(passesUntilCut(700), 0);
    EXPECT_EQ(logCount("Renew LastGetTickCount"), 1);
    EXPECT_EQ(logCount("KB_TP not change"), 1);
    EXPECT_EQ(logCount("0409 default cut off2 10, TickCount= 600"), 1);
    EXPECT_EQ(logCount("wmiobj cut LVDS"), 1);
    EXPECT_EQ(count(kPanelOff), 1);
    EXPECT_EQ(count("MonitorPower 2"), 0);  // series 12 does not broadcast
    EXPECT_EQ(monitorState().idleArmed.load(), 0);
    EXPECT_EQ(devicesState().deferDefault.load(), 0);

    // While off: the counters are logged on every pass, and nothing is cut again.
    passes(45);
    EXPECT_EQ(logCount("0118 = 11, 20"), 46);
    EXPECT_EQ(count(kPanelOff), 1);
    EXPECT_EQ(count(kPanelOn), 0);
}

TEST_F(IdleCutoffTest, AnyInputSwitchesTheCutPanelOnAtTheNextPass) {
    devicesState().defaultCutEnabled = 1;
    for (bool key : {true, false}) {
        ASSERT_GT(passesUntilCut(1300), 0);
        passes(3);
        key ? typeKey() : moveTouchpad();
        pass();
        EXPECT_EQ(monitorState().panelCut.load(), 0);
        EXPECT_EQ(count(kPanelOn), logCount("move and wmiobj resume LVDS"));
        EXPECT_EQ(monitorState().idleArmed.load(), 0);
        EXPECT_EQ(monitorState().lastInput.load(), (InputCounters{fakes_.vesk.counters[0], fakes_.vesk.counters[1]}));
    }
    EXPECT_EQ(logCount("move and wmiobj resume LVDS"), 2);
}

// A check while the panel is off may arm the wait again; input then is seen by
// the wait (which stores the counters) and must still wake the panel.
TEST_F(IdleCutoffTest, InputSeenByARearmedWaitStillSwitchesThePanelOn) {
    for (auto* feature : {&devicesState().defaultCutEnabled, &devicesState().longBatteryEnabled}) {
        disarmPanelCuts();
        *feature = 1;
        ASSERT_GT(passesUntilCut(1300), 0);
        passes(35);
        ASSERT_EQ(monitorState().idleArmed.load(), 1);
        typeKey();
        pass();
        EXPECT_EQ(monitorState().panelCut.load(), 0);
        EXPECT_EQ(monitorState().idleArmed.load(), 0);
    }
    EXPECT_EQ(logCount("move and wmiobj resume LVDS"), 2);
}

// Input that lands in the pass before an input check is first read by that
// check, which keeps the new counters ("Renew LastGetTickCount"); the wake
// check of the same pass must still switch the panel on.
TEST_F(IdleCutoffTest, InputFirstReadByTheInputCheckStillSwitchesTheCutPanelOn) {
    for (auto* feature : {&devicesState().defaultCutEnabled, &devicesState().longBatteryEnabled}) {
        disarmPanelCuts();
        *feature = 1;
        ASSERT_GT(passesUntilCut(1300), 0);
        while (monitorState().idleCheckCounter != 29) pass();
        int renewed = logCount("Renew LastGetTickCount");
        typeKey();
        pass();
        EXPECT_EQ(logCount("Renew LastGetTickCount"), renewed + 1);
        EXPECT_EQ(monitorState().panelCut.load(), 0);
        EXPECT_EQ(count(kPanelOn), logCount("move and wmiobj resume LVDS"));
    }
    EXPECT_EQ(logCount("move and wmiobj resume LVDS"), 2);
}

TEST_F(IdleCutoffTest, HighLoadPutsTheIdleCutOffButNotTheLongBatteryCut) {
    monitorState().cpuLoadAverage = 20;
    devicesState().defaultCutEnabled = 1;
    EXPECT_EQ(passesUntilCut(629), -1);
    EXPECT_EQ(devicesState().deferDefault.load(), 1);
    EXPECT_EQ(monitorState().idleArmed.load(), 1);
    EXPECT_EQ(logCount("0409 default cut off2 10, TickCount= 600"), 1);
    // Retried every KBsec2 seconds while the load stays high.
    passes(120);
    EXPECT_EQ(logCount("0409 default cut off2 1, TickCount= 60"), 2);
    EXPECT_EQ(count(kPanelOff), 0);
    monitorState().cpuLoadAverage = 19;
    int n = passesUntilCut(61);
    EXPECT_GT(n, 0);
    EXPECT_EQ(logCount("0409 default cut off2 1, TickCount= 60"), 3);
    EXPECT_EQ(devicesState().deferDefault.load(), 0);

    // Long-battery mode ignores the load.
    typeKey();
    pass();
    devicesState().defaultCutEnabled = 0;
    devicesState().longBatteryEnabled = 1;
    monitorState().cpuLoadAverage = 90;
    EXPECT_GT(passesUntilCut(700), 0);
    EXPECT_EQ(logCount("0409 LongB cut off 10, TickCount= 600"), 1);
    EXPECT_EQ(logCount("Long Battery, wmiobj cut LVDS"), 1);
    EXPECT_EQ(devicesState().deferLongB.load(), 0);
}

TEST_F(IdleCutoffTest, KBPortHoldBitPutsEveryAttemptOffInBothModes) {
    struct Mode {
        std::atomic<int32_t>* enabled;
        std::atomic<int32_t>* deferred;
        std::string first, retry;
    };
    for (const Mode& mode : {Mode{&devicesState().defaultCutEnabled, &devicesState().deferDefault, "0409 default cut off2 10, TickCount= 600",
                                  "0409 default cut off2 1, TickCount= 60"},
                             Mode{&devicesState().longBatteryEnabled, &devicesState().deferLongB, "0409 LongB cut off 10, TickCount= 600",
                                  "0409 LongB cut off 1, TickCount= 60"}}) {
        SCOPED_TRACE(mode.first);
        disarmPanelCuts();
        *mode.enabled = 1;
        fakes_.vesk.registers[kKBPortRegister] = 0x10 | 0x01;
        typeKey();
        EXPECT_EQ(passesUntilCut(630 + 3 * 60), -1);
        EXPECT_EQ(logCount(mode.first), 1);
        EXPECT_EQ(logCount(mode.retry), 3);
        EXPECT_EQ(mode.deferred->load(), 1);
        // The bit cleared: the next retry cuts.
        fakes_.vesk.registers[kKBPortRegister] = 0xEF;
        EXPECT_GT(passesUntilCut(60), 0);
        EXPECT_EQ(mode.deferred->load(), 0);
        typeKey();
        pass();
    }
    EXPECT_EQ(count(kPanelOff), 2);
}

TEST_F(IdleCutoffTest, ARunningDvdPlayerKeepsThePanelOnInBothModes) {
    for (auto* feature : {&devicesState().defaultCutEnabled, &devicesState().longBatteryEnabled}) {
        disarmPanelCuts();
        *feature = 1;
        // Started during an armed wait: the wait starts again and never arms.
        passes(300);
        ASSERT_EQ(monitorState().idleArmed.load(), 1);
        runPlayer();
        EXPECT_EQ(passesUntilCut(2000), -1);
        EXPECT_EQ(monitorState().idleArmed.load(), 0);
        // Once it ends, the wait runs from the last check that still saw it,
        // so the panel goes off within 570 to 600 seconds of the stop.
        stopPlayer();
        uint32_t stoppedAt = fakes_.clock.tickCount();
        ASSERT_GT(passesUntilCut(700), 0);
        uint32_t after = fakes_.clock.tickCount() - 1000 - stoppedAt;
        EXPECT_GE(after, 570000u);
        EXPECT_LE(after, 600000u);
        typeKey();
        pass();
    }
}

TEST_F(IdleCutoffTest, WithNeitherFeatureArmedTheCheckOnlyLogsButInputStillWakes) {
    passes(2000);
    EXPECT_EQ(logCount("check KBTPtime_flag"), 2000 / 30);
    EXPECT_EQ(logCount("KB_TP not change"), 0);
    EXPECT_EQ(logCount("Renew LastGetTickCount"), 0);
    EXPECT_EQ(monitorState().idleArmed.load(), 0);

    monitorState().panelCut = 1;  // left off when the feature was disarmed
    pass();
    EXPECT_EQ(monitorState().panelCut.load(), 1);
    moveTouchpad();
    pass();
    EXPECT_EQ(monitorState().panelCut.load(), 0);
    EXPECT_EQ(count(kPanelOn), 1);
}

TEST_F(IdleCutoffTest, OnMainsPowerAnAttemptIsPutOff) {
    fakes_.powerStatus.status.acLineStatus = 1;
    for (auto* feature : {&devicesState().defaultCutEnabled, &devicesState().longBatteryEnabled}) {
        disarmPanelCuts();
        *feature = 1;
        passes(700);
    }
    EXPECT_EQ(count(kPanelOff), 0);
    EXPECT_EQ(devicesState().deferLongB.load(), 1);
    EXPECT_EQ(logCount("0409 default cut off2 10, TickCount= 600"), 1);
}

// Turning the idle cut-off feature off runs panelCutStep(0) through the
// device arming: the panel comes on, unless new input already ended the wait.
TEST_F(IdleCutoffTest, DisarmingRunsTheResumeStep) {
    installPanelCutStep();
    monitorState().panelCut = 1;
    callPanelCutStep(0);
    EXPECT_EQ(monitorState().panelCut.load(), 0);
    EXPECT_EQ(count(kPanelOn), 1);
    EXPECT_EQ(logCount("wmiobj resume LVDS"), 1);

    monitorState().idleArmed = 1;
    devicesState().deferDefault = 1;
    typeKey();
    callPanelCutStep(0);
    EXPECT_EQ(count(kPanelOn), 1);
    EXPECT_EQ(monitorState().idleArmed.load(), 0);
    EXPECT_EQ(devicesState().deferDefault.load(), 0);
    EXPECT_EQ(monitorState().lastInput.load().first, fakes_.vesk.counters[0]);

    // Disarmed while the panel is off, with input the wake check has not
    // seen yet: the input is kept and the panel comes on all the same.
    monitorState().panelCut = 1;
    typeKey();
    callPanelCutStep(0);
    EXPECT_EQ(monitorState().panelCut.load(), 0);
    EXPECT_EQ(count(kPanelOn), 2);
    EXPECT_EQ(monitorState().lastInput.load().first, fakes_.vesk.counters[0]);
    pass();
    EXPECT_EQ(count(kPanelOn), 2);
}

TEST_F(IdleCutoffTest, MainsHandOverSwitchesOnlyACutPanelOn) {
    panelOnForMains();
    EXPECT_EQ(count(kPanelOn), 0);
    EXPECT_EQ(logCount("AC mode and wmiobj resume LVDS"), 0);

    monitorState().panelCut = 1;
    monitorState().idleArmed = 1;
    devicesState().deferDefault = 1;
    devicesState().deferLongB = 1;
    typeKey();
    panelOnForMains();
    EXPECT_EQ(count(kPanelOn), 1);
    EXPECT_EQ(logCount("AC mode and wmiobj resume LVDS"), 1);
    EXPECT_EQ(monitorState().lastInput.load(), (InputCounters{fakes_.vesk.counters[0], fakes_.vesk.counters[1]}));
    for (auto* flag : {&monitorState().panelCut, &monitorState().idleArmed, &devicesState().deferDefault, &devicesState().deferLongB}) EXPECT_EQ(flag->load(), 0);
}

// Only series 1 below Windows 6.2 tells the monitors to follow the panel.
TEST_F(IdleCutoffTest, MonitorBroadcastFollowsThePanelOnlyOnSeries1BelowWindows62) {
    struct Case {
        int32_t windows62;
        uint32_t series;
        bool broadcast;
    };
    for (Case c : {Case{0, 1, true}, Case{1, 1, false}, Case{0, 2, false}, Case{0, 12, false}}) {
        SCOPED_TRACE(c.series * 10 + c.windows62);
        IsWindows62 = c.windows62;
        globalState.SeriesNumber = c.series;
        int before = static_cast<int>(fakes_.trace().size());
        switchPanel(false);
        switchPanel(true);
        auto lines = fakes_.trace();
        std::vector<std::string> made(lines.begin() + before, lines.end());
        std::vector<std::string> expected =
            c.broadcast ? std::vector<std::string>{kPanelOff, "MonitorPower 2", kPanelOn, "MonitorPower -1"}
                        : std::vector<std::string>{kPanelOff, kPanelOn};
        EXPECT_EQ(made, expected);
    }
    IsWindows62 = 0;
}

}  // namespace
}  // namespace nelvo
