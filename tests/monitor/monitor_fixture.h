#pragma once
// A platform and a set of recording tick hooks for the monitor's tests. The
// monitor state is put back to its start-up values before and after each test.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/global_state.h"
#include "devices/vid_engine_arming.h"
#include "monitor/event_queue.h"
#include "monitor/idle_cutoff.h"
#include "monitor/keep_awake.h"
#include "monitor/monitor_thread.h"
#include "monitor/periodic_tick.h"
#include "monitor/processor_load.h"
#include "monitor/tick_services.h"
#include "monitor/vid_engine.h"
#include "platform/ports/call_history.h"
#include "platform/ports/platform.h"
#include "platform/ports/processor_times.h"
#include "platform/sim/sim_display_power.h"
#include "platform/sim/virtual_clock.h"
#include "status/battery_status.h"
#include "support/fake_power_status.h"
#include "support/fake_window_host.h"
#include "support/temp_folder.h"
#include "support/program_state.h"

namespace nelvo::test {

// Processor times the test sets one answer at a time.
class ScriptedProcessorTimes : public ProcessorTimes {
public:
    ProcessorQueryStatus queryTime(int64_t& time) override {
        std::lock_guard lock(mutex_);
        if (timeStatus == ProcessorQueryStatus::Ok) time = this->time;
        return timeStatus;
    }
    ProcessorQueryStatus queryIdleTime(int64_t& idle) override {
        std::lock_guard lock(mutex_);
        if (idleStatus == ProcessorQueryStatus::Ok) idle = this->idle;
        return idleStatus;
    }
    ProcessorQueryStatus queryProcessorCount(uint32_t& count) override {
        std::lock_guard lock(mutex_);
        if (countStatus == ProcessorQueryStatus::Ok) count = processors;
        return countStatus;
    }
    // The next answers: time and idle time in seconds (100 ns units inside).
    void at(double seconds, double idleSeconds, uint32_t count = 4) {
        std::lock_guard lock(mutex_);
        time = static_cast<int64_t>(seconds * 1e7);
        idle = static_cast<int64_t>(idleSeconds * 1e7);
        processors = count;
        timeStatus = idleStatus = countStatus = ProcessorQueryStatus::Ok;
    }

    std::mutex mutex_;
    int64_t time = 0;
    int64_t idle = 0;
    uint32_t processors = 4;
    ProcessorQueryStatus timeStatus = ProcessorQueryStatus::Ok;
    ProcessorQueryStatus idleStatus = ProcessorQueryStatus::Ok;
    ProcessorQueryStatus countStatus = ProcessorQueryStatus::Ok;
};

// Tick hooks that record their calls by name (with arguments) and answer what
// the test sets. Thread-safe: the monitor thread calls them.
struct RecordingTickServices {
    CallHistory calls;
    std::atomic<int> mode{0};
    std::atomic<bool> shown{false};
    std::atomic<bool> charging{false};
    std::atomic<bool> vidSupported{false};
    std::atomic<bool> vidCheckBox{true};
    std::atomic<bool> panelCut{false};
    // What refreshStatus makes of the mains timer mode: -1 leaves it, else the value.
    std::atomic<int> mainsOnRefresh{-1};
    // Extra work inside idleStep, on the caller's thread (a slow tick).
    std::function<void()> duringIdleStep;

    TickServices services() {
        TickServices s;
        auto record = [this](std::string name) { return [this, name] { calls.record(name); }; };
        s.currentMode = [this] { return mode.load(); };
        s.evaluateDynamicMode = record("evaluateDynamicMode");
        s.restoreStoredMode = record("restoreStoredMode");
        s.applyDeviceStatesForResume = record("applyDeviceStatesForResume");
        s.vidSupported = [this] { return vidSupported.load(); };
        s.setVidState = [this](int state) { calls.record("setVidState " + std::to_string(state)); };
        s.idleStep = [this] {
            calls.record("idleStep");
            if (duringIdleStep) duringIdleStep();
        };
        s.panelCut = [this] { return panelCut.load(); };
        s.clearPanelCut = record("clearPanelCut");
        s.rememberInputCounters = record("rememberInputCounters");
        s.panelOnForMains = record("panelOnForMains");
        s.clearIdleState = record("clearIdleState");
        s.detectDvdPlayer = record("detectDvdPlayer");
        s.refreshStatus = [this] {
            calls.record("refreshStatus");
            int mains = mainsOnRefresh.load();
            if (mains >= 0) setMainsTimerMode(mains != 0);
        };
        s.batteryCharging = [this] { return charging.load(); };
        s.countDownBrightnessHoldOff = record("countDownBrightnessHoldOff");
        s.windowShown = [this] { return shown.load(); };
        s.repaintNow = record("repaintNow");
        s.setSliderLock = [this](bool enable) { calls.record(enable ? "setSliderLock 1" : "setSliderLock 0"); };
        s.vidCheckBoxEnabled = [this] { return vidCheckBox.load(); };
        return s;
    }

    int count(const std::string& name) const {
        int n = 0;
        for (const auto& line : calls.lines()) n += line == name;
        return n;
    }
};

// Puts every piece of monitor state back to its start-up value.
inline void resetMonitorState() { resetProgramState(); }

// Waits (real time, bounded) until `done` holds; for threads the test does
// not step itself. Returns whether it came.
inline bool eventually(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// How the monitor's tests run its code: straight from the test thread, where
// each sleep passes at once and moves time on by itself, or on the monitor's
// own thread, which the test steps with the clock.
enum class Sleeps { Instant, Stepped };

// The common part: platform, hooks, log folder, queue and lock. The window
// fails the test if anything waits for its thread.
class MonitorFixtureBase : public ::testing::Test {
protected:
    MonitorFixtureBase(uint32_t startTick, Sleeps sleeps) : clock(startTick) {
        clock.setInstantSleeps(sleeps == Sleeps::Instant);
        window.windowThread = WindowThread::Forbidden;
    }

    void SetUp() override {
        resetMonitorState();
        platform.clock = &clock;
        platform.window = &window;
        platform.powerStatus = &power;
        platform.processorTimes = &times;
        platform.displayPower = &display;
        setPlatform(&platform);
        createPendingLock();
        createEventQueue();
        installHooks();
    }
    void TearDown() override {
        setPlatform(nullptr);
        resetMonitorState();
    }

    // Installs `hooks` again (after changing its std::function members).
    void installHooks() { setTickServices(hooks.services()); }

    std::string log() const {
        std::ifstream in(dir.path() / "tamber.log", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    int logCount(const std::string& line) const {
        std::string text = log();
        std::string needle = "\t" + line + "\r\n";
        int n = 0;
        for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
        return n;
    }

    TempFolder dir{"monitor", TempFolder::Enter::Yes};
    VirtualClock clock;
    FakeWindowHost window;
    FakePowerStatus power;
    ScriptedProcessorTimes times;
    SimDisplayPower display;
    Platform platform;
    RecordingTickServices hooks;
};

}  // namespace nelvo::test
