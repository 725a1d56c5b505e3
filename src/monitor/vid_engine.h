#pragma once
// The advanced power saving engine: switches the VID feature off while the
// processor load stays low and on again when it rises.
#include <atomic>
#include <cstdint>

namespace nelvo {

// Calls since the engine last acted.
extern std::atomic<int32_t> vidSecondCounter;
// Consecutive engine checks that found the load low.
extern std::atomic<int32_t> vidLowCount;

// One engine call (outside Dynamic Switching it arms the engine while the
// stored mode's "VIDchk" is 1: devices/vid_engine_arming.h): forDynamic while
// Dynamic Switching is the current mode
// (then independent of check box 1041 and "VIDchk"). Only every
// ("DynVIDsec" + 1)-th call checks; a check with cpuLoadAverage above
// "DynVIDLoad" switches VID on (bit 0 of "VIDport" cleared), "DynVIDtimer"
// low checks in a row switch it off (bit 0 set).
void checkVidEngine(bool forDynamic);

// Back to the start-up state (all 0, the engine disarmed).
void resetVidEngine();

}  // namespace nelvo
