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
    VeskBackend* backend = platform().vesk;
    return backend ? backend->getLong32(request, argument) : 0;
}

void VeskWMI::SetLong(void* /*callback*/, int first, int second) {
    if (releasedForGood()) return;
    if (VeskBackend* backend = platform().vesk) backend->setLong(first, second);
}

int InitVeskIO(VeskWMI** out) {
    VeskBackend* backend = platform().vesk;
    if (!backend || !out) return -1;
    int result = backend->init();
    if (result != 0) return result;
    openedWmi = &wmiObject;
    *out = openedWmi;
    return 0;
}

void ReleaseVeskIO() {
    if (!openedWmi) return;
    openedWmi = nullptr;
    if (VeskBackend* backend = platform().vesk) backend->release();
}

VeskWMI* veskWMI() { return openedWmi; }

unsigned VeskEC::ReadEC(unsigned reg, int width) {
    VeskBackend* backend = platform().vesk;
    return backend ? backend->readEC(reg, width) : 0;
}

void VeskEC::WriteEC(unsigned reg, unsigned value, int flag) {
    if (releasedForGood()) return;
    if (VeskBackend* backend = platform().vesk) backend->writeEC(reg, value, flag);
}

VeskWMIEvent::~VeskWMIEvent() {
    if (subscribed_) {
        if (VeskBackend* backend = platform().vesk) backend->unsubscribeEvents();
    }
}

int VeskWMIEvent::Init(WindowHost* window, unsigned message) {
    VeskBackend* backend = platform().vesk;
    if (!backend || !window) return -1;
    int result = backend->subscribeEvents([window, message](uintptr_t wParam) {
        window->postMessage({message, wParam, 0});
    });
    subscribed_ = (result == 0);
    return result;
}

uint32_t ReadECRegister(unsigned reg, int width) {
    VeskEC ec;
    uint32_t value = ec.ReadEC(reg, width);
    return width == 1 ? (value & 0xFFFFu) : (value & 0xFFu);
}

void WriteECRegister(unsigned reg, unsigned value) {
    VeskEC ec;
    ec.WriteEC(reg, value, 0);
}

int openDriverDevice() {
    VeskBackend* backend = platform().vesk;
    return backend ? backend->openDriverDevice() : kInvalidDriverHandle;
}

InputCounters readInputCounters() {
    InputCounters counters;  // zeroed first: a failed request reads as 0, 0
    if (globalState.veskMCsupport != 0) {
        VeskBackend* backend = platform().vesk;
        if (!backend || DriverDevice == kInvalidDriverHandle ||
            !backend->queryInputCounters(DriverDevice, counters.first, counters.second)) {
            counters = {};
        }
        return counters;
    }
    uint32_t last = platform().inputIdle ? platform().inputIdle->lastInputTick() : 0;
    return {last, last};
}

}  // namespace nelvo
