// This computer's power settings from a mode's settings: the brightness level
// sets the backlight, the processor speed level picks the system power
// profile, the display-off time sets the display's power saving, and sleep
// and hibernate become idle timers of the host. The disk has no setting of
// its own on Linux: its time is only recorded with the call.
#include "plugin_host.h"
#include "platform/ports/brightness_scale.h"
#include "power_effects.h"

namespace nelvo {

namespace {

// The processor speed as a share of the machine's levels picks the profile:
// up to 40 % saves power, from 90 % performs, between is balanced (the
// factory modes give 3/8, 6/8 and 8/8).
const char* profileOfCpuLevel(int32_t level) {
    int32_t levels = machineCpuLevelCount();
    if (levels <= 0) levels = 8;
    const int32_t percent = level * 100 / levels;
    if (percent <= 40) return "power-saver";
    if (percent >= 90) return "performance";
    return "balanced";
}

void applyIdleTimes(int32_t sleep, int32_t hibernate) {
    // A machine that cannot hibernate gets no hibernate timer.
    setIdleSleep(sleep, canHibernate() ? hibernate : 0);
}

}  // namespace

void applyModeSettings(const ModeSettings& s) {
    setBacklightPercent(brightnessPercentOfLevel(s.brightness));
    setPowerProfile(profileOfCpuLevel(s.cpu));
    setDisplayOffSeconds(s.display);
    applyIdleTimes(s.sleep, s.hibernate);
}

void applyTimeouts(int32_t /*disk*/, int32_t display, int32_t sleep, int32_t hibernate) {
    setDisplayOffSeconds(display);
    applyIdleTimes(sleep, hibernate);
}

}  // namespace nelvo
