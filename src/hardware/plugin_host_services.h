#pragma once
// The services the host offers the power-scheme plug-in through the shared
// record: the one in-process settings store, the call record, the machine's
// processor speed steps and the power source.
#include <cstdint>

#include "hardware/plugin_abi.h"

namespace nelvo {

// The host's table; it lives as long as the process.
const NelvoHostServices& hostServices();

// Puts the table into `globalState.hostServices`.
void installHostServices();

// What machineCpuLevelCount answers; the machine description sets it before
// the plug-in is bound. 0 until set.
void setMachineCpuLevelCount(int32_t count);

}  // namespace nelvo
