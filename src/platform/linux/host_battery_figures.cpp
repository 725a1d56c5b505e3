/*
 * Sums the capacities and charging power of the system batteries below one sysfs folder into a
 * single set of figures. Each battery's scale is worked out once and used for its three
 * capacities, so they stay comparable. The wear count and the nearly-empty flag are not sums: one
 * is a maximum, the other is set by any one battery or by the overall charge.
 */
#include "platform/linux/host_battery_figures.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/linux/battery_units.h"
#include "platform/linux/sysfs_attributes.h"
#include "platform/linux/sysfs_power_status.h"

namespace nelvo {

namespace fs = std::filesystem;

namespace {

// Rounds down to units of ten and caps at UINT32_MAX instead of wrapping: 48127 mWh becomes 4812.
uint32_t tens(uint64_t value) { return static_cast<uint32_t>(std::min<uint64_t>(value / 10, UINT32_MAX)); }

}  // namespace

std::optional<HostBatteryFigures> readHostBatteryFigures(const fs::path& root) {
    std::vector<fs::path> batteries;
    for (const fs::path& supply : sysfsClassDevices(root)) {
        if (isSystemBattery(supply)) batteries.push_back(supply);
    }
    if (batteries.empty()) return std::nullopt;

    // Summed in full units and divided once at the end: two batteries of 25005 mWh give 5001,
    // where dividing each first would give 5000.
    uint64_t design = 0, full = 0, remaining = 0, chargingMw = 0;
    HostBatteryFigures figures;
    for (const fs::path& battery : batteries) {
        const CapacityScale scale = capacityScaleOf(battery);
        design += capacityMwh(battery, scale, "full_design");
        full += capacityMwh(battery, scale, "full");
        remaining += capacityMwh(battery, scale, "now");
        if (sysfsAttribute(battery, "status").value_or("") == "Charging") chargingMw += ratePowerMw(battery);
        const int64_t cycles = sysfsNumber(battery, "cycle_count").value_or(0);
        figures.wearCount = std::max(figures.wearCount, clampToU32(cycles));
        const std::string level = sysfsAttribute(battery, "capacity_level").value_or("");
        if (level == "Critical" || level == "Low") figures.nearlyEmpty = true;
    }
    figures.designCapacity = tens(design);
    figures.fullCapacity = tens(full);
    figures.remainingCapacity = tens(remaining);
    figures.chargingPower = tens(chargingMw);

    // An unknown percentage must not count as a low one, hence the test against kUnknown before
    // the limit.
    SystemPowerStatus status;
    if (SysfsPowerStatus(root).read(status) && status.acLineStatus == 0 &&
        status.batteryLifePercent != SystemPowerStatus::kUnknown && status.batteryLifePercent <= 5) {
        figures.nearlyEmpty = true;
    }
    return figures;
}

}  // namespace nelvo
