#include "platform/ports/platform.h"

#include "base/write_log.h"
#include "platform/ports/clock.h"
#include "platform/ports/debug_output.h"

namespace nelvo {

namespace {
// Made on first use: another file's static set-up may already ask for it.
Platform& emptyPlatform() {
    static Platform empty;
    return empty;
}

Platform* current = nullptr;
}  // namespace

Platform& platform() { return current ? *current : emptyPlatform(); }

namespace {
// The log reads the platform chosen when it writes, not when it was hooked.
LogTimeOfDay platformTimeOfDay() {
    const LocalTime t = platform().clock->localTime();
    return {t.hour, t.minute, t.second};
}

void platformDebugOutput(std::u16string_view text) { platform().debugOutput->write(text); }
}  // namespace

void setPlatform(Platform* p) {
    // Hooked once: the hooks read the platform when they run.
    static const bool hooked = (setLogHooks({&platformTimeOfDay, &platformDebugOutput}), true);
    (void)hooked;
    current = p;
}

}  // namespace nelvo
