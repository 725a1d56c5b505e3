#pragma once
// A battery's figures in one unit, for every adapter that looks at the
// batteries of the power-supply class (/sys/class/power_supply).
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace nelvo {

// How a battery counts its capacities: energy_* (µWh), charge_* (µAh, made
// energy with a voltage) or only a "capacity" percent.
enum class CapacityUnits { Energy, Charge, Relative };

struct CapacityScale {
    CapacityUnits units = CapacityUnits::Relative;
    // For CapacityUnits::Charge: voltage_min_design, else voltage_now.
    int64_t microvolts = 0;
};

// Charge figures without a usable voltage count as Relative.
CapacityScale capacityScaleOf(const std::filesystem::path& battery);

// µAh times µV, in mWh; inputs are clamped to what real batteries report, so
// the product cannot overflow.
uint32_t chargeToMwh(int64_t microampHours, int64_t microvolts);

// The capacity attribute energy_<what> or charge_<what> in mWh; 0 when
// missing or when the scale is Relative.
uint32_t capacityMwh(const std::filesystem::path& battery, const CapacityScale& scale, std::string_view what);

// The battery's power in mW, without a sign (drivers differ in the sign they
// give): power_now, else current_now times voltage_now; 0 when unknown.
uint32_t ratePowerMw(const std::filesystem::path& battery);

// Whether a power-supply folder is a battery slot of the computer: type
// "Battery", scope not "Device" (a mouse, a headset), whatever the folder's
// name (BAT0, CMB1, axp20x-battery, ...). The one rule for every reader of
// the batteries, so the window's battery and the totals are the same ones.
bool isSystemBatterySlot(const std::filesystem::path& supply);

// A system battery slot that holds a battery: "present" not 0 (a battery
// without that attribute is present; an unreadable one is not counted).
bool isSystemBattery(const std::filesystem::path& supply);

}  // namespace nelvo
