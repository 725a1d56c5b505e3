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
#include "monitor/event_queue.h"
#include "monitor/idle_cutoff.h"
#include "monitor/keep_awake.h"
#include "monitor/monitor_thread.h"
#include "monitor/processor_load.h"
#include "monitor/tick_services.h"
#include "monitor/vid_engine.h"
#include "platform/ports/call_history.h"
#include "platform/ports/clock.h"
#include "platform/ports/platform.h"
#include "platform/ports/power_status_source.h"
#include "platform/ports/processor_times.h"
#include "platform/ports/window_host.h"
#include "platform/sim/sim_display_power.h"
#include "platform/sim/virtual_clock.h"
#include "status/battery_status.h"
#include "support/log_fakes.h"
#include "support/program_state.h"

namespace nelvo::test {

// A clock whose sleeps pass at once (time moves on by the sleep): for ticks
// called straight from the test thread. Thread-safe.
class InstantClock : public Clock {
public:
    explicit InstantClock(uint32_t start) : now_(start) {}
    uint32_t tickCount() override { return now_.load(); }
    LocalTime localTime() override { return {12, 0, 0}; }
    void sleepMs(uint32_t ms) override {
        slept_ += ms;
        now_ += ms;
    }
    void sleepUntil(uint32_t deadline) override {
        uint32_t now = now_.load();
        if (static_cast<int32_t>(deadline - now) > 0) sleepMs(deadline - now);
    }
    uint32_t slept() const { return slept_.load(); }

private:
    std::atomic<uint32_t> now_;
    std::atomic<uint32_t> slept_{0};
};

// Window timers recorded as "SetTimer ID MS" and "KillTimer ID"; thread-safe,
// as the monitor thread sets timer 1 when mains power returns.
class RecordingWindowHost : public WindowHost {
public:
    void create(WindowProcedure*) override {}
    void destroy() override {}
    void show(bool) override {}
    void resize(int, int) override {}
    void setTimer(int id, uint32_t ms) override {
        calls.record("SetTimer " + std::to_string(id) + " " + std::to_string(ms));
    }
    void killTimer(int id) override { calls.record("KillTimer " + std::to_string(id)); }
    bool timerActive(int) override { return false; }
    void postMessage(const WindowMessage&) override {}
    bool invokeAndWait(const std::function<void()>&) override {
        ADD_FAILURE() << "the monitor must never wait for the window's thread";
        return false;
    }
    void postQuitMessage(int) override {}
    int runMessageLoop() override { return 0; }
    void setWaitCursor(bool) override {}

    CallHistory calls;
};

class ScriptedPowerStatus : public PowerStatusSource {
public:
    bool read(SystemPowerStatus& out) override {
        std::lock_guard lock(mutex_);
        ++reads_;
        if (!readable_) return false;
        out.acLineStatus = ac_;
        return true;
    }
    void set(uint8_t ac, bool readable = true) {
        std::lock_guard lock(mutex_);
        ac_ = ac;
        readable_ = readable;
    }
    int reads() {
        std::lock_guard lock(mutex_);
        return reads_;
    }

private:
    std::mutex mutex_;
    uint8_t ac_ = 1;
    bool readable_ = true;
    int reads_ = 0;
};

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
    // What refreshStatus makes of mainsTimerMode: -1 leaves it, else the value.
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
            if (mains >= 0) mainsTimerMode = mains;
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

// The common part: platform, hooks, log folder, queue and lock.
template <class ClockType>
class MonitorFixtureBase : public ::testing::Test {
protected:
    explicit MonitorFixtureBase(uint32_t startTick) : clock(startTick) {}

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

    LogScopedTempDir dir;
    ClockType clock;
    RecordingWindowHost window;
    ScriptedPowerStatus power;
    ScriptedProcessorTimes times;
    SimDisplayPower display;
    Platform platform;
    RecordingTickServices hooks;
};

}  // namespace nelvo::test
