#pragma once
// Dynamic Switching: once a second on battery power, the processor load and
// the battery charge choose the settings of Power Saving, Normal or High
// Performance, which go to the plug-in's DynamicSwitch.
#include <atomic>
#include <cstdint>

namespace nelvo {

// The consecutive evaluations in each load band are the modes' state
// (modes_state.h). The last sub-mode applied is globalState.lastDynamicSubMode
// (1 at start).

// One evaluation. Runs on the monitor thread (the tick, once a second while
// mode 4 is current) and on the window's thread (showModeInPanel of mode 4).
// Does nothing unless mode 4 is still current when it holds the mode lock.
void evaluateDynamicMode();

}  // namespace nelvo
