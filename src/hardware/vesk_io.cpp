/*
 * Forwards WMI, embedded-controller, event and driver calls to the platform's vesk backend, so the
 * platform must be set before they run. InitVeskIO and ReleaseVeskIO switch openedWmi between the
 * one static object and null. Both write paths check that pointer together with the ShuttingDown
 * flag and silently drop writes once shutdown has released the library; reads are not gated.
 */
#include "hardware/vesk_io.h"

#include "base/global_state.h"
#include "platform/ports/input_idle.h"
#include "platform/ports/platform.h"
#include "platform/ports/vesk_backend.h"
#include "platform/ports/window_host.h"

namespace nelvo {

namespace {
VeskWMI wmiObject;
VeskWMI* openedWmi = nullptr;

// Once the shutdown has released the library nothing may reach the
// controller any more: a late write would switch a restored device off again.
bool releasedForGood() { return globalState.ShuttingDown.load(std::memory_order_relaxed) != 0 && !openedWmi; }
}  // namespace

int DriverDevice = kInvalidDriverHandle;

uint32_t VeskWMI::GetLong32(int request, int argument) {
    return platform().vesk->getLong32(request, argument);
}

void VeskWMI::SetLong(void* /*callback*/, int first, int second) {
    if (releasedForGood()) return;
    platform().vesk->setLong(first, second);
}

int InitVeskIO(VeskWMI** out) {
    if (!out) return -1;
    int result = platform().vesk->init();
    if (result != 0) return result;
    openedWmi = &wmiObject;
    *out = openedWmi;
    return 0;
}

void ReleaseVeskIO() {
    if (!openedWmi) return;
    // Cleared before the backend is released, so with ShuttingDown set, later writes are already
    // dropped; a second release returns above.
    openedWmi = nullptr;
    platform().vesk->release();
}

VeskWMI* veskWMI() { return openedWmi; }

unsigned VeskEC::ReadEC(unsigned reg, int width) {
    return platform().vesk->readEC(reg, width);
}

void VeskEC::WriteEC(unsigned reg, unsigned value, int flag) {
    if (releasedForGood()) return;
    platform().vesk->writeEC(reg, value, flag);
}

VeskWMIEvent::~VeskWMIEvent() {
    if (subscribed_) platform().vesk->unsubscribeEvents();
}

int VeskWMIEvent::Init(WindowHost& window, unsigned message) {
    // The callback holds the window by reference, so the window must outlive the subscription,
    // which the destructor ends.
    int result = platform().vesk->subscribeEvents([&window, message](uintptr_t wParam) {
        window.postMessage({message, wParam, 0});
    });
    subscribed_ = (result == 0);
    return result;
}

uint32_t ReadECRegister(unsigned reg, int width) {
    VeskEC ec;
    uint32_t value = ec.ReadEC(reg, width);
    // Width 1 keeps 16 bits, any other width only the low byte: 0x1234 read with width 0 gives
    // 0x34.
    return width == 1 ? (value & 0xFFFFu) : (value & 0xFFu);
}

void WriteECRegister(unsigned reg, unsigned value) {
    VeskEC ec;
    ec.WriteEC(reg, value, 0);
}

bool openDriverDevice() {
    DriverDevice = platform().vesk->openDriverDevice();
    return DriverDevice != kInvalidDriverHandle;
}

InputCounters readInputCounters() {
    InputCounters counters;  // zeroed first: a failed request reads as 0, 0
    if (globalState.veskMCsupport != 0) {
        if (DriverDevice == kInvalidDriverHandle ||
            !platform().vesk->queryInputCounters(DriverDevice, counters.first, counters.second)) {
            // Drops whatever a failed query may have written to either counter.
            counters = {};
        }
        return counters;
    }
    uint32_t last = platform().inputIdle->lastInputTick();
    return {last, last};
}

}  // namespace nelvo
