#pragma once
// Dynamic Switching: once a second on battery power, the processor load and
// the battery charge choose the settings of Power Saving, Normal or High
// Performance, which go to the plug-in's DynamicSwitch.
#include <atomic>
#include <cstdint>

namespace nelvo {

// Consecutive evaluations in each load band; a band's count starts again from
// 1 when the load enters it. Kept for the program's lifetime (not reset when
// Dynamic Switching is left or entered again). The last sub-mode applied is
// globalState.lastDynamicSubMode (1 at start).
extern std::atomic<uint32_t> highLoadCount;
extern std::atomic<uint32_t> upperLoadCount;
extern std::atomic<uint32_t> middleLoadCount;
extern std::atomic<uint32_t> lowLoadCount;

// One evaluation. Runs on the monitor thread (the tick, once a second while
// mode 4 is current) and on the window's thread (showModeInPanel of mode 4).
// Does nothing unless mode 4 is still current when it holds the mode lock.
void evaluateDynamicMode();

// The counters back to 0 and lastDynamicSubMode to 1 (tests).
void resetDynamicSwitching();

}  // namespace nelvo
