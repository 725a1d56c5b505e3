#include "devices/devices_state.h"

#include <cstdio>
#include <cstdlib>

namespace nelvo {

namespace {
DevicesState* attached = nullptr;
}  // namespace

DevicesState& devicesState() {
    if (attached == nullptr) {
        std::fputs("nelvo: the devices' state is used with no program object\n", stderr);
        std::abort();
    }
    return *attached;
}

void attachDevicesState(DevicesState* state) { attached = state; }

}  // namespace nelvo
