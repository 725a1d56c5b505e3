/*
 * Turns the sysfs figures of a power-supply folder into mWh and mW and decides which folders count
 * as batteries of the computer. capacityScaleOf chooses the unit, and its result has to be passed
 * on to capacityMwh for the same battery, because that picks the attribute prefix and the voltage.
 * Nothing is kept here between calls.
 */
#include "platform/linux/battery_units.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/linux/sysfs_attributes.h"

namespace nelvo {

namespace fs = std::filesystem;

CapacityScale capacityScaleOf(const fs::path& battery) {
    if (sysfsNumber(battery, "energy_full") || sysfsNumber(battery, "energy_full_design"))
        return {CapacityUnits::Energy, 0};
    // Charge figures count only with a voltage above 0. A missing or zero design voltage falls
    // back to voltage_now, and without either the scale ends as Relative.
    if (sysfsNumber(battery, "charge_full") || sysfsNumber(battery, "charge_full_design")) {
        auto volts = sysfsNumber(battery, "voltage_min_design");
        if (!volts || *volts <= 0) volts = sysfsNumber(battery, "voltage_now");
        if (volts && *volts > 0) return {CapacityUnits::Charge, *volts};
    }
    return {CapacityUnits::Relative, 0};
}

uint32_t chargeToMwh(int64_t microampHours, int64_t microvolts) {
    // µAh x µV = 10^-12 Wh; both within 31 bits, the product stays inside 64 bits.
    const int64_t charge = std::clamp<int64_t>(microampHours, 0, INT32_MAX);
    const int64_t volts = std::clamp<int64_t>(microvolts, 0, INT32_MAX);
    // 4,000,000 µAh at 11,100,000 µV is 4.44 x 10^13, which divided by 10^9 gives 44,400 mWh.
    return clampToU32(charge * volts / 1000000000);
}

uint32_t capacityMwh(const fs::path& battery, const CapacityScale& scale, std::string_view what) {
    const std::string prefix = scale.units == CapacityUnits::Energy ? "energy_" : "charge_";
    const std::string name = prefix + std::string(what);
    switch (scale.units) {
    case CapacityUnits::Energy:
        return clampToU32(sysfsNumber(battery, name.c_str()).value_or(0) / 1000);
    case CapacityUnits::Charge:
        return chargeToMwh(sysfsNumber(battery, name.c_str()).value_or(0), scale.microvolts);
    case CapacityUnits::Relative:
        break;
    }
    return 0;
}

uint32_t ratePowerMw(const fs::path& battery) {
    int64_t milliwatts = 0;
    if (auto power = sysfsNumber(battery, "power_now")) {
        // Clamping to symmetric bounds comes before abs, since the lowest int64_t has no positive
        // counterpart.
        milliwatts = std::abs(std::clamp<int64_t>(*power, -INT32_MAX, INT32_MAX)) / 1000;
    } else if (auto current = sysfsNumber(battery, "current_now")) {
        const int64_t microvolts = std::clamp<int64_t>(sysfsNumber(battery, "voltage_now").value_or(0), 0, INT32_MAX);
        // 1,500,000 µA at 12,000,000 µV gives 18,000 mW; a missing voltage makes the result 0.
        milliwatts = std::abs(std::clamp<int64_t>(*current, -INT32_MAX, INT32_MAX)) * microvolts / 1000000000;
    }
    return clampToU32(std::min<int64_t>(milliwatts, INT32_MAX));
}

bool isSystemBatterySlot(const fs::path& supply) {
    if (sysfsAttribute(supply, "type").value_or("") != "Battery") return false;
    return sysfsAttribute(supply, "scope").value_or("") != "Device";
}

bool isSystemBattery(const fs::path& supply) {
    if (!isSystemBatterySlot(supply)) return false;
    std::error_code error;
    // A failed check also returns false from exists, so such a slot counts as holding a battery.
    if (!fs::exists(supply / "present", error)) return true;
    auto present = sysfsNumber(supply, "present");
    return present && *present != 0;
}

}  // namespace nelvo
