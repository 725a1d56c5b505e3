// The simulated machine has no power settings: its plug-in records the calls
// (power_scheme_plugin.cpp) and nothing else happens.
#include "power_effects.h"

namespace nelvo {

void applyModeSettings(const ModeSettings&) {}

void applyTimeouts(int32_t, int32_t, int32_t, int32_t) {}

}  // namespace nelvo
