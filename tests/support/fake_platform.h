#pragma once
// A recording fake of every port the start-up and shutdown sequences use.
// Each port call that matters for ordering is appended to one trace, which is
// also where the plug-in records its calls, so a test sees one ordered story.
#include <atomic>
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
#include "platform/sim/virtual_clock.h"
#include "support/fake_debug_output.h"
#include "support/fake_input_idle.h"
#include "support/fake_power_status.h"
#include "support/fake_window_host.h"
#include "support/fake_about_box.h"
#include "support/fake_popup_menu.h"
#include "support/fake_tray_icon.h"
#include "support/memory_registry.h"
#include "support/temp_folder.h"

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

// The virtual clock, its sleeps instant: time moves on by each sleep.
using FakeClock = VirtualClock;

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

// Every fake wired into a Platform and installed for the life of the object.
// The current directory becomes a fresh program folder holding copies of the
// built plug-ins, where "tamber.log" is written. The clock starts at 5000 ms
// with instant sleeps; the window's invokeAndWait waits for runMessageLoop.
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
    const std::filesystem::path& folder() const { return folder_.path(); }
    // Writes a data file into the program folder ("Setting/default12.ini"); its full path.
    std::filesystem::path writeFile(const std::filesystem::path& relative, std::string_view bytes) const {
        return folder_.write(relative, bytes);
    }

    CallHistory trace_;
    FakeSingleInstance singleInstance{trace_};
    FakeSystemInfo systemInfo;
    VirtualClock clock{5000};
    FakePowerStatus powerStatus{trace_};
    MemoryRegistry registry;
    FakeVesk vesk{trace_};
    DlLibraryLoader libraries;
    FakeInputIdle inputIdle{1234};
    FakeWindowHost window{trace_};
    FakeDebugOutput debugOutput;
    // The tray icon's calls also go to the trace ("tray add ...").
    FakeTrayIcon trayIcon;
    FakePopupMenu popupMenu;
    FakeAboutBox aboutBox;
    Platform platform;

private:
    TempFolder folder_{"app", TempFolder::Enter::Yes};
};

}  // namespace nelvo::test
