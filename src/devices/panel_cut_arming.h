#pragma once
// The idle cut-off's arming flags that the LVDS10 and LongBattery features
// set, and the one cut-off step the device switching needs. The idle cut-off
// reads and clears these flags on the monitor thread, so they are relaxed
// atomics.
#include <atomic>
#include <cstdint>
#include <functional>

namespace nelvo {

// The two timed panel cut-offs, as the idle cut-off asks about them: whether
// a feature has armed one, and whether its last attempt was put off (the idle
// cut-off sets and clears that; arming either clears both).
enum class PanelCut { Idle, LongBattery };
bool cutArmed(PanelCut cut);
bool cutDeferred(PanelCut cut);
void setCutDeferred(PanelCut cut, bool deferred);

// The idle cut-off installs its panelCutStep here; until then nothing runs.
void setPanelCutStepHook(std::function<void(int cut)> step);
// Runs the installed panelCutStep: cut 0 switches a cut panel back on.
void callPanelCutStep(int cut);

}  // namespace nelvo
