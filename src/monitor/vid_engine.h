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
// Set while the stored mode's "VIDchk" is 1; decides how often the tick calls
// the engine outside Dynamic Switching.
extern std::atomic<int32_t> vidEngineOn;

// One engine call: forDynamic while Dynamic Switching is the current mode
// (then independent of check box 1041 and "VIDchk"). Only every
// ("DynVIDsec" + 1)-th call checks; a check with cpuLoadAverage above
// "DynVIDLoad" switches VID on (bit 0 of "VIDport" cleared), "DynVIDtimer"
// low checks in a row switch it off (bit 0 set).
void checkVidEngine(bool forDynamic);

// Back to the start-up state (all 0).
void resetVidEngine();

}  // namespace nelvo
