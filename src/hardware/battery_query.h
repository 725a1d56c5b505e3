#pragma once
// The battery as the battery class driver and the embedded controller report it.
#include <cstdint>

namespace nelvo {

// Finds the battery, sets noBattery and reads the capacity registers.
void queryBattery();
// Computes the battery health figure from the capacities.
void computeBatteryHealth();

}  // namespace nelvo
