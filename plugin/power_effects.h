#pragma once
// What the settings the program hands the plug-in do to the machine. The
// simulated machine's plug-in only records the calls (recorded_effects.cpp);
// the host's sets this computer's power settings (host_effects.cpp).
#include <cstdint>

namespace nelvo {

// One power mode's settings: seconds (0 never), the brightness level (0..7)
// and the processor speed level (0..the machine's level count).
struct ModeSettings {
    int32_t display = 0;
    int32_t disk = 0;
    int32_t sleep = 0;
    int32_t hibernate = 0;
    int32_t brightness = 0;
    int32_t cpu = 0;
};

// A mode (or its changed settings) takes effect.
void applyModeSettings(const ModeSettings& settings);
// The timeouts alone, as read at start-up.
void applyTimeouts(int32_t disk, int32_t display, int32_t sleep, int32_t hibernate);

}  // namespace nelvo
