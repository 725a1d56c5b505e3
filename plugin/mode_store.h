#pragma once
// What the plug-in keeps in the program's settings store: the current mode,
// the mains and battery modes, and each mode's six settings.
#include <cstdint>

namespace nelvo {

// A mode was applied: "profile" := mode, and "profileAC" := mode while on
// mains power. Modes outside 0..4 are not stored.
void storeAppliedMode(int32_t mode);

// The mains and battery modes were confirmed for `profile` (the stored mode):
// "profileAC" := profile while on mains power, "profileDC" := 0.
void storeProfilesForPowerSource(int32_t profile);

// The six settings of mode `profile` into its subkey; nothing for a mode
// outside 0..4 or a subkey that does not exist.
void storeModeSettings(int32_t profile, int32_t disk, int32_t display, int32_t sleep,
                       int32_t hibernate, int32_t brightness, int32_t cpu);

}  // namespace nelvo
