#pragma once
// The advanced power saving engine: switches the VID feature off while the
// processor load stays low and on again when it rises.
#include <atomic>
#include <cstdint>

namespace nelvo {


// One engine call (outside Dynamic Switching it arms the engine while the
// stored mode's "VIDchk" is 1: devices/vid_engine_arming.h): forDynamic while
// Dynamic Switching is the current mode
// (then independent of check box 1041 and "VIDchk"). Only every
// ("DynVIDsec" + 1)-th call checks; a check with cpuLoadAverage above
// "DynVIDLoad" switches VID on (bit 0 of "VIDport" cleared), "DynVIDtimer"
// low checks in a row switch it off (bit 0 set).
void checkVidEngine(bool forDynamic);


}  // namespace nelvo
