#include "monitor/idle_cutoff.h"

#include "app/write_log.h"
#include "platform/ports/clock.h"
#include "platform/ports/platform.h"

namespace nelvo {

std::atomic<uint32_t> idleStart{0};

void rememberInputCounters() {
    // Filled in with the idle cut-off: keeps readInputCounters() as the last-seen values.
}

void startIdleTiming() {
    uint32_t now = platform().clock ? platform().clock->tickCount() : 0;
    idleStart = now;
    WriteLog(u"Init TickCount = %d", now);
}

void clearPanelCutState() {
    // Filled in with the idle cut-off: clears the panel cut and both deferred cuts.
}

}  // namespace nelvo
