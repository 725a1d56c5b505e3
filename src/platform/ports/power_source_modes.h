#pragma once
// What the machine's power settings leave to the program when the power
// source changes.

namespace nelvo {

// Whether the program itself applies the battery or the mains mode when the
// power source changes while the mode follows it: true where the system keeps
// one set of power settings for both (this computer, set once at start),
// false where the power scheme holds mains and battery values of its own.
inline bool switchesModeWithPowerSource = false;

}  // namespace nelvo
