#include "devices/device_switching.h"

#include <algorithm>
#include <atomic>
#include <optional>

#include "base/global_state.h"
#include "base/relaxed.h"
#include "devices/panel_cut_arming.h"
#include "hardware/vesk_io.h"
#include "platform/ports/clock.h"
#include "platform/ports/controller_registers.h"
#include "platform/ports/platform.h"
#include "platform/ports/window_host.h"
#include "devices/devices_state.h"

namespace nelvo {

namespace {

// LAN01 waits this much longer than LANall before the network comes back.
constexpr uint32_t kLan01ExtraWaitMs = 2000;

// Shows the busy cursor for the life of the object.
class WaitCursor {
public:
    WaitCursor() { set(true); }
    ~WaitCursor() { set(false); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    static void set(bool on) {
        platform().window->setWaitCursor(on);
    }
};

// Set while the shutdown runs: the tick count by which its waits must be over.
std::atomic<bool> exitBudgetActive{false};
std::atomic<uint32_t> exitDeadline{0};

void sleepMs(uint32_t ms) {
    Clock* clock = platform().clock;
    if (exitBudgetActive.load(std::memory_order_acquire)) {
        // Unsigned difference: a deadline already passed leaves nothing.
        const uint32_t left = exitDeadline.load(kRelaxed) - clock->tickCount();
        if (left > kExitWaitBudgetMs) return;
        ms = std::min(ms, left);
    }
    if (ms > 0) clock->sleepMs(ms);
}

// TaskWaitSec is a number of milliseconds. A negative option would be a wait
// of weeks (or for ever) on the window's thread, so it counts as 0.
uint32_t taskWaitMs() {
    int32_t wait = globalState.TaskWaitSec;
    return wait > 0 ? static_cast<uint32_t>(wait) : 0;
}

void setLanWmi(int argument) {
    if (VeskWMI* wmi = veskWMI()) wmi->SetLong(nullptr, kLanWmiMethod, argument);
}

// LAN01 and LANall: the WMI call takes the interfaces down before the cut bit
// is set, and brings them up only after the bit is cleared and the wait.
void switchLan(int state, bool longWait) {
    const unsigned reg = static_cast<unsigned>(globalState.LANport);
    const unsigned b = (ReadECRegister(reg, 0) | kDeviceWriteMarkBit) & ~kLanRegisterBit;
    if (state == 1) {
        setLanWmi(0);
        sleepMs(taskWaitMs());
        WriteECRegister(reg, b | kLanRegisterBit);
    } else {
        WriteECRegister(reg, b);
        sleepMs(taskWaitMs());
        if (longWait) sleepMs(kLan01ExtraWaitMs);
        setLanWmi(1);
    }
}

void setBit(int32_t port, unsigned bit, int state) {
    writeDeviceBit(static_cast<unsigned>(port), bit, state == 1);
}

// The two timed panel cut-offs: arming one disarms the other.
void armDefaultCut(int state) {
    if (state == 1) {
        devicesState().defaultCutEnabled.store(1, kRelaxed);
        devicesState().longBatteryEnabled.store(0, kRelaxed);
        devicesState().deferDefault.store(0, kRelaxed);
        devicesState().deferLongB.store(0, kRelaxed);
    } else {
        devicesState().defaultCutEnabled.store(0, kRelaxed);
        callPanelCutStep(0);
    }
}

void armLongBattery(int state) {
    if (state == 1) {
        devicesState().longBatteryEnabled.store(1, kRelaxed);
        devicesState().defaultCutEnabled.store(0, kRelaxed);
        devicesState().deferDefault.store(0, kRelaxed);
        devicesState().deferLongB.store(0, kRelaxed);
    } else {
        devicesState().longBatteryEnabled.store(0, kRelaxed);
    }
}

void carryOut(DeviceId feature, int state) {
    const DeviceFeatureInfo& info = deviceFeatureInfo(feature);
    switch (info.how) {
        case DeviceSwitch::RegisterBit: setBit(globalState.*info.port, info.registerBit, state); break;
        case DeviceSwitch::Network: switchLan(state, false); break;
        case DeviceSwitch::NetworkLongWait: switchLan(state, true); break;
        case DeviceSwitch::ArmIdleCut: armDefaultCut(state); break;
        case DeviceSwitch::ArmLongBattery: armLongBattery(state); break;
        case DeviceSwitch::None: break;
    }
}

}  // namespace

void startExitWaitBudget() {
    exitDeadline.store(platform().clock->tickCount() + kExitWaitBudgetMs, kRelaxed);
    exitBudgetActive.store(true, std::memory_order_release);
}

void endExitWaitBudget() { exitBudgetActive.store(false, std::memory_order_release); }

void writeDeviceBit(unsigned reg, unsigned bit, bool set) {
    unsigned value = (ReadECRegister(reg, 0) & ~bit) | kDeviceWriteMarkBit;
    if (set) value |= bit;
    WriteECRegister(reg, value & 0xFFu);
}

void setDeviceState(DeviceId feature, int state, bool reapply) {
    // The network switches are slow: the busy cursor covers the whole call,
    // also when it turns out to have nothing to do.
    std::optional<WaitCursor> cursor;
    if (feature == DeviceId::LAN01 || feature == DeviceId::LANall) cursor.emplace();

    if (!deviceSupported(feature)) return;
    state = state == 1 ? 1 : 0;
    DeviceFeature& f = deviceFeature(feature);
    if (reapply) {
        state = f.appliedState.load(kRelaxed);
    } else if (state == f.appliedState.load(kRelaxed)) {
        return;
    }
    carryOut(feature, state);
    f.appliedState.store(state, kRelaxed);
}

}  // namespace nelvo
