#include "hardware/battery_query.h"

namespace nelvo {

void queryBattery() {
    // Filled in with its feature: finds the battery, sets noBattery and reads the capacity registers.
}

void computeBatteryHealth() {
    // Filled in with its feature: computes the battery health figure from the capacities.
}

}  // namespace nelvo
