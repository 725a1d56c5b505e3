#pragma once
// Keeping the display awake in DVD playback mode while the processor works.
#include <atomic>
#include <cstdint>

namespace nelvo {


// Run every 20 full passes in DVD playback mode: with cpuLoadAverage at or
// above "SetThreadCPU", every sixth such check asks the display to stay on.
// Low-load checks leave the count as it is.
void keepDisplayAwake();

}  // namespace nelvo
