#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>

namespace nelvo {

// The battery figures the host machine shows in place of the embedded
// controller's registers, summed over the system batteries.
struct HostBatteryFigures {
    uint32_t designCapacity = 0, fullCapacity = 0, remainingCapacity = 0;  // 10 mWh units
    uint32_t chargingPower = 0;  // 10 mW units, 0 unless charging
    uint32_t wearCount = 0;      // the battery's cycle_count, 0 when unknown
    bool nearlyEmpty = false;    // capacity_level "Critical"/"Low", or percent <= 5 on battery
};

// nullopt without a system battery. Capacities of a battery that counts
// charge are made energy with its design voltage (see capacityMwh); one that
// gives only a percent adds nothing to them. With two batteries the wear
// count is the larger cycle_count.
std::optional<HostBatteryFigures> readHostBatteryFigures(
    const std::filesystem::path& root = "/sys/class/power_supply");

}  // namespace nelvo
