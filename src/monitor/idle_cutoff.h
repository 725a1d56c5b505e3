#pragma once
// The LCD panel cut-off after keyboard and touchpad idleness.
#include <atomic>
#include <cstdint>

namespace nelvo {

// GetTickCount milliseconds at the start of the current idle wait.
extern std::atomic<uint32_t> idleStart;

// Keeps the current input counters as the last-seen values.
void rememberInputCounters();
// Records the idle start tick count and logs it.
void startIdleTiming();
// Clears the panel cut, deferred default cut and deferred long-battery cut.
void clearPanelCutState();

}  // namespace nelvo
