#pragma once
// The LCD panel cut-off after keyboard and touchpad idleness, on battery
// power. Two features arm it (their arming and deferral flags live with the
// device arming: cutArmed, setCutDeferred); the work is one step of the
// tick's full pass on the monitor thread. panelCutStep(0) also runs on the
// window's thread, so every flag here is a relaxed atomic.
#include <atomic>
#include <cstdint>

#include "hardware/vesk_io.h"

namespace nelvo {


// Below this average processor load (percent) the idle cut-off may switch the
// panel off; at or above it the attempt is put off.
inline constexpr uint32_t kCutLoadLimit = 20;
// Bit of the "KBPort" register that puts every cut attempt off.
inline constexpr uint32_t kKBPortHoldBit = 0x10;
// The input check runs when idleCheckCounter is this (every 30 full passes).
inline constexpr int32_t kInputCheckPass = 0;

// Keeps the current input counters as the last-seen values.
void rememberInputCounters();
// Records the idle start tick count and logs it.
void startIdleTiming();
// Clears the panel cut, deferred default cut and deferred long-battery cut.
void clearPanelCutState();

// One idle step of a full pass outside mains-timer mode, run right after the
// tick has advanced idleCheckCounter: the input check (every 30 passes), the
// long-battery and idle cut-off waits, and the wake check while the panel is
// off.
void idleStep();
// One attempt to switch the panel off (cut 1, from the idle step) or on
// (cut 0, when the idle cut-off feature is turned off).
void panelCutStep(int cut);
// One attempt to switch the panel off for the long-battery mode.
void longBatteryCutStep();

// The monitor's hand-over to mains power: when the panel is cut, takes the
// input counters, switches the panel on, logs "AC mode and wmiobj resume
// LVDS", runs the DVD player detection and clears the idle state. Nothing
// when the panel is not cut.
void panelOnForMains();
// Clears panelCut, deferDefault, deferLongB and idleArmed.
void clearIdleState();
// Whether the idle cut-off has the panel off (panelCut), and forgetting it
// (after a resume, which switches the panel on).
bool panelIsCut();
void forgetPanelCut();

// Installs panelCutStep as the step the device switching runs when the idle
// cut-off feature is turned off. Called once at start-up.
void installPanelCutStep();


}  // namespace nelvo
