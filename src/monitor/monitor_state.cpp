#include "monitor/monitor_state.h"

#include <cstdio>
#include <cstdlib>

namespace nelvo {

namespace {
MonitorState* attached = nullptr;
}  // namespace

MonitorState& monitorState() {
    if (attached == nullptr) {
        std::fputs("nelvo: the monitor's state is used with no program object\n", stderr);
        std::abort();
    }
    return *attached;
}

void attachMonitorState(MonitorState* state) { attached = state; }

}  // namespace nelvo
