/*
 * Counts checks made under high processor load and turns a full count into one display request,
 * then starts over.
 */
#include "monitor/keep_awake.h"

#include "base/global_state.h"
#include "monitor/processor_load.h"
#include "platform/ports/display_power.h"
#include "platform/ports/platform.h"
#include "monitor/monitor_state.h"

namespace nelvo {


namespace {
constexpr int32_t kChecksBeforeRequest = 4;
}  // namespace

void keepDisplayAwake() {
    uint32_t load = static_cast<uint32_t>(monitorState().cpuLoadAverage.load(std::memory_order_relaxed));
    if (load < static_cast<uint32_t>(globalState.SetThreadCPU)) return;
    int32_t count = monitorState().keepAwakeCount.load(std::memory_order_relaxed);
    // Counts 0 to 4 are stored as 1 to 5 and return; the sixth high-load check finds 5 and makes
    // the request.
    if (count <= kChecksBeforeRequest) {
        monitorState().keepAwakeCount.store(count + 1, std::memory_order_relaxed);
        return;
    }
    platform().displayPower->keepDisplayOn();
    monitorState().keepAwakeCount.store(0, std::memory_order_relaxed);
}

}  // namespace nelvo
