#include "platform/ports/platform.h"

#include "base/write_log.h"
#include "platform/ports/clock.h"
#include "platform/ports/debug_output.h"

namespace nelvo {

namespace {
Platform emptyPlatform;
Platform* current = &emptyPlatform;

// The log reads the platform chosen when it writes, not when it was hooked.
LogTimeOfDay platformTimeOfDay() {
    Clock* clock = current->clock;
    if (!clock) return {};
    const LocalTime t = clock->localTime();
    return {t.hour, t.minute, t.second};
}

void platformDebugOutput(std::u16string_view text) {
    if (DebugOutput* out = current->debugOutput) out->write(text);
}
}  // namespace

Platform& platform() { return *current; }

void setPlatform(Platform* p) {
    // Hooked once: the hooks read `current` when they run.
    static const bool hooked = (setLogHooks({&platformTimeOfDay, &platformDebugOutput}), true);
    (void)hooked;
    current = p ? p : &emptyPlatform;
}

}  // namespace nelvo
