#pragma once
// A recording fake of every port the start-up and shutdown sequences use.
// Each port call that matters for ordering is appended to one trace, which is
// also where the plug-in records its calls, so a test sees one ordered story.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/linux/dl_library_loader.h"
#include "platform/ports/call_history.h"
#include "platform/ports/canvas.h"
#include "platform/ports/clock.h"
#include "platform/ports/debug_output.h"
#include "platform/ports/input_idle.h"
#include "platform/ports/platform.h"
#include "platform/ports/power_status_source.h"
#include "platform/ports/program_folder.h"
#include "platform/ports/single_instance.h"
#include "platform/ports/system_info.h"
#include "platform/ports/vesk_backend.h"
#include "platform/ports/window_host.h"
#include "support/fake_about_box.h"
#include "support/fake_popup_menu.h"
#include "support/fake_tray_icon.h"
#include "support/memory_registry.h"

namespace nelvo::test {

class FakeSingleInstance : public SingleInstance {
public:
    explicit FakeSingleInstance(CallHistory& trace) : trace_(trace) {}
    bool acquire(const std::string& name) override {
        trace_.record("acquire " + name);
        return !anotherCopyRuns;
    }
    bool anotherCopyRuns = false;

private:
    CallHistory& trace_;
};

class FakeSystemInfo : public SystemInfo {
public:
    OsVersion version() override { return osVersion; }
    bool isWow64() override { return wow64; }
    uint16_t defaultLangId() override { return langId; }
    uint32_t defaultLcid() override { return langId; }
    OsVersion osVersion{6, 1};
    bool wow64 = false;
    uint16_t langId = 0x0409;
};

// Time moves only when something sleeps or a test sets it; safe from any thread.
class FakeClock : public Clock {
public:
    uint32_t tickCount() override { return tick.load(); }
    LocalTime localTime() override { return {12, 0, 0}; }
    void sleepMs(uint32_t ms) override { tick += ms; }
    void sleepUntil(uint32_t deadline) override {
        uint32_t now = tick.load();
        while (static_cast<int32_t>(deadline - now) > 0 && !tick.compare_exchange_weak(now, deadline)) {
        }
    }
    std::atomic<uint32_t> tick{5000};
};

class FakePowerStatus : public PowerStatusSource {
public:
    explicit FakePowerStatus(CallHistory& trace) : trace_(trace) {}
    bool read(SystemPowerStatus& out) override {
        trace_.record("GetSystemPowerStatus");
        out = status;
        return true;
    }
    SystemPowerStatus status{1, 1, 80, SystemPowerStatus::kUnknownLifeTime,
                             SystemPowerStatus::kUnknownLifeTime};

private:
    CallHistory& trace_;
};

class FakeInputIdle : public InputIdle {
public:
    uint32_t lastInputTick() override { return lastInput; }
    uint32_t lastInput = 1234;
};

class FakeVesk : public VeskBackend {
public:
    explicit FakeVesk(CallHistory& trace) : trace_(trace) {}
    int init() override {
        trace_.record("InitVeskIO");
        return initResult;
    }
    void release() override { trace_.record("ReleaseVeskIO"); }
    uint32_t getLong32(int request, int argument) override {
        trace_.record("GetLong32 " + std::to_string(request) + " " + std::to_string(argument));
        return request == 4096 ? seriesNumber : 0;
    }
    void setLong(int a, int b) override {
        trace_.record("SetLong " + std::to_string(a) + " " + std::to_string(b));
    }
    uint32_t readEC(uint32_t reg, int width) override {
        uint32_t lo = registers[reg];
        return width == 1 ? (lo | (registers[reg + 1] << 8)) : lo;
    }
    void writeEC(uint32_t reg, uint32_t value, int flag) override {
        trace_.record("WriteEC " + std::to_string(reg) + " " + std::to_string(value) + " " +
                      std::to_string(flag));
        registers[reg] = value & 0xFF;
    }
    int subscribeEvents(std::function<void(uintptr_t)> deliver) override {
        trace_.record("VeskWMIEvent Init");
        std::lock_guard lock(mutex_);
        deliver_ = std::move(deliver);
        return 0;
    }
    void unsubscribeEvents() override {
        trace_.record("VeskWMIEvent destroy");
        std::lock_guard lock(mutex_);
        deliver_ = nullptr;
    }
    int openDriverDevice() override {
        trace_.record("open driver");
        return driverPresent ? 7 : -1;
    }
    bool queryInputCounters(int handle, uint32_t& first, uint32_t& second) override {
        if (handle != 7) return false;
        first = counters[0];
        second = counters[1];
        return true;
    }
    // Delivers a hardware event as the library would; false without a subscriber.
    bool fireEvent(uintptr_t wParam) {
        std::function<void(uintptr_t)> deliver;
        {
            std::lock_guard lock(mutex_);
            deliver = deliver_;
        }
        if (!deliver) return false;
        deliver(wParam);
        return true;
    }

    int initResult = 0;
    uint32_t seriesNumber = 12;
    bool driverPresent = true;
    uint32_t counters[2] = {10, 20};
    std::map<uint32_t, uint32_t> registers;

private:
    CallHistory& trace_;
    std::mutex mutex_;
    std::function<void(uintptr_t)> deliver_;
};

// A window whose messages are queued and handled by runMessageLoop on the
// calling thread, as the real loop handles them on the window's thread.
class FakeWindowHost : public WindowHost {
public:
    explicit FakeWindowHost(CallHistory& trace) : trace_(trace) {}
    void create(WindowProcedure* proc) override {
        trace_.record("create window");
        proc_ = proc;
    }
    void destroy() override {
        trace_.record("destroy window");
        proc_ = nullptr;
    }
    void show(bool visible) override { trace_.record(visible ? "show" : "hide"); }
    void bringToFront() override { trace_.record("bringToFront"); }
    void resize(int w, int h) override {
        trace_.record("resize " + std::to_string(w) + " " + std::to_string(h));
    }
    void setTimer(int id, uint32_t ms) override {
        trace_.record("SetTimer " + std::to_string(id) + " " + std::to_string(ms));
        std::lock_guard lock(timersMutex_);
        timers_[id] = ms;
    }
    void killTimer(int id) override {
        trace_.record("KillTimer " + std::to_string(id));
        std::lock_guard lock(timersMutex_);
        timers_.erase(id);
    }
    bool timerActive(int id) override {
        std::lock_guard lock(timersMutex_);
        return timers_.count(id) != 0;
    }
    void postMessage(const WindowMessage& msg) override {
        std::lock_guard lock(mutex_);
        queue_.push_back({msg, nullptr});
        cv_.notify_all();
    }
    bool invokeAndWait(const std::function<void()>& fn) override {
        std::unique_lock lock(mutex_);
        if (loopEnded_) return false;
        bool done = false;
        queue_.push_back({{}, [&] {
                              fn();
                              std::lock_guard inner(mutex_);
                              done = true;
                              cv_.notify_all();
                          }});
        cv_.notify_all();
        cv_.wait(lock, [&] { return done || loopEnded_; });
        return done;
    }
    void postQuitMessage(int code) override {
        trace_.record("PostQuitMessage " + std::to_string(code));
        std::lock_guard lock(mutex_);
        quitCode_ = code;
        cv_.notify_all();
    }
    int runMessageLoop() override {
        if (onLoopStart) onLoopStart();
        std::unique_lock lock(mutex_);
        for (;;) {
            if (queue_.empty() && quitCode_) break;
            cv_.wait(lock, [&] { return !queue_.empty() || quitCode_; });
            if (queue_.empty()) break;
            Item item = queue_.front();
            queue_.pop_front();
            lock.unlock();
            if (item.call) item.call();
            else dispatch(item.msg);
            lock.lock();
        }
        loopEnded_ = true;
        cv_.notify_all();
        return *quitCode_;
    }
    void setWaitCursor(bool on) override { trace_.record(on ? "wait cursor" : "arrow cursor"); }
    // The screen side of the window: the last picture presented is kept as
    // its rows of width × 4 bytes.
    void present(const CanvasTarget& frame) override {
        trace_.record("present " + std::to_string(frame.width) + " " + std::to_string(frame.height));
        presentedWidth = frame.width;
        presentedHeight = frame.height;
        presented.clear();
        for (int y = 0; frame.pixels && y < frame.height; ++y) {
            const uint8_t* row = frame.pixels + static_cast<size_t>(y) * frame.stride;
            presented.insert(presented.end(), row, row + static_cast<size_t>(frame.width) * 4);
        }
    }
    void trackMouseLeave() override { trace_.record("trackMouseLeave"); }
    void setCapture() override { trace_.record("setCapture"); }
    void releaseCapture() override { trace_.record("releaseCapture"); }
    void startWindowDrag() override { trace_.record("startWindowDrag"); }
    std::vector<uint8_t> presented;
    int presentedWidth = 0;
    int presentedHeight = 0;

    // Sends a message straight to the window, as the window system would.
    void dispatch(const WindowMessage& msg) {
        if (proc_ && !proc_->preTranslateMessage(msg)) proc_->windowProc(msg);
    }

    std::function<void()> onLoopStart;

private:
    struct Item {
        WindowMessage msg;
        std::function<void()> call;
    };
    CallHistory& trace_;
    WindowProcedure* proc_ = nullptr;
    std::mutex timersMutex_;
    std::map<int, uint32_t> timers_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Item> queue_;
    std::optional<int> quitCode_;
    bool loopEnded_ = false;
};

class SilentDebugOutput : public DebugOutput {
public:
    void write(std::u16string_view) override {}
};

// Every fake wired into a Platform and installed for the life of the object.
// The current directory becomes a fresh folder holding copies of the built
// plug-ins, where "tamber.log" is written.
class FakePlatform {
public:
    FakePlatform();
    ~FakePlatform();
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    // The trace lines, oldest first.
    std::vector<std::string> trace() const { return trace_.lines(); }
    // The index of the first trace line equal to `line`, or -1.
    int indexOf(const std::string& line) const;
    int count(const std::string& line) const;
    std::string log() const;
    const std::filesystem::path& folder() const { return folder_; }

    CallHistory trace_;
    FakeSingleInstance singleInstance{trace_};
    FakeSystemInfo systemInfo;
    FakeClock clock;
    FakePowerStatus powerStatus{trace_};
    MemoryRegistry registry;
    FakeVesk vesk{trace_};
    DlLibraryLoader libraries;
    FakeInputIdle inputIdle;
    FakeWindowHost window{trace_};
    SilentDebugOutput debugOutput;
    // The tray icon's calls also go to the trace ("tray add ...").
    FakeTrayIcon trayIcon;
    FakePopupMenu popupMenu;
    FakeAboutBox aboutBox;
    Platform platform;

private:
    std::filesystem::path previousDir_;
    std::filesystem::path folder_;
};

}  // namespace nelvo::test
