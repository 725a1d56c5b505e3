/*
 * Answers battery queries by reading the power-supply folder afresh on each call, so nothing but
 * the root path is held between calls. A device number is a position in the sorted list of battery
 * slots at that moment. A caller first gets a tag from queryTag; the other queries pass it to
 * batteryUnder, which checks it against the slot's present state before they read an attribute.
 * Each of those returns false, with the output untouched, when that check fails.
 */
#include "platform/linux/sysfs_battery_devices.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "base/wide_text.h"
#include "platform/linux/battery_units.h"
#include "platform/linux/sysfs_attributes.h"

namespace nelvo {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kPresentTag = 1;

// The code is four characters without a terminator, so a shorter name is padded: "Li-poly" gives
// 'L', 'i', 'P' and a space. A missing or unlisted technology leaves four zero bytes.
std::array<uint8_t, 4> chemistryOf(const std::optional<std::string>& technology) {
    static constexpr std::pair<std::string_view, std::string_view> kCodes[] = {
        {"Li-ion", "LION"}, {"Li-poly", "LiP "}, {"NiMH", "NiMH"}, {"NiCd", "NiCd"},
        {"LiFe", "LiFe"},   {"LiMn", "LiMn"},
    };
    std::array<uint8_t, 4> code{};
    if (!technology) return code;
    for (const auto& [name, value] : kCodes) {
        // Copies exactly four characters, so each code in the table must have at least four.
        if (*technology == name) std::copy_n(value.begin(), 4, code.begin());
    }
    return code;
}

// The tag of the battery in a battery folder: 0 when its slot is empty.
std::optional<uint32_t> tagOf(const fs::path& battery) {
    std::error_code error;
    if (!fs::is_directory(battery, error)) return std::nullopt;
    if (!fs::exists(battery / "present", error)) return kPresentTag;
    auto present = sysfsNumber(battery, "present");
    // A "present" that exists but gives no number means neither present nor empty, so the caller
    // gets no tag at all.
    if (!present) return std::nullopt;
    return *present != 0 ? kPresentTag : 0;
}

// BAT0, BAT1, ..., BAT9, BAT10: shorter names first, then by name.
bool naturalLess(const fs::path& a, const fs::path& b) {
    std::string x = a.filename().string(), y = b.filename().string();
    // Plain string order would put BAT10 before BAT9; by length, BAT9 with four characters comes
    // before BAT10 with five.
    if (x.size() != y.size()) return x.size() < y.size();
    return x < y;
}

}  // namespace

SysfsBatteryDevices::SysfsBatteryDevices(fs::path root) : root_(std::move(root)) {}

std::vector<fs::path> SysfsBatteryDevices::batteries() const {
    std::vector<fs::path> found;
    for (const fs::path& supply : sysfsClassDevices(root_)) {
        if (isSystemBatterySlot(supply)) found.push_back(supply);
    }
    // The position in this list is the device number, so the order must not depend on how the
    // folder is listed.
    std::sort(found.begin(), found.end(), naturalLess);
    return found;
}

std::optional<uint32_t> SysfsBatteryDevices::queryTag(unsigned device) {
    std::vector<fs::path> all = batteries();
    if (device >= all.size()) return std::nullopt;
    return tagOf(all[device]);
}

std::optional<fs::path> SysfsBatteryDevices::batteryUnder(unsigned device, uint32_t tag) {
    std::vector<fs::path> all = batteries();
    if (device >= all.size()) return std::nullopt;
    auto current = tagOf(all[device]);
    // Tag 0 is refused by itself: a caller passing 0 for an empty slot would otherwise match it
    // and read figures of a battery that is not there.
    if (!current || *current == 0 || *current != tag) return std::nullopt;
    return all[device];
}

bool SysfsBatteryDevices::queryInformation(unsigned device, uint32_t tag, BatteryInformation& out) {
    auto battery = batteryUnder(device, tag);
    if (!battery) return false;
    out = {};
    out.capabilities = BatteryInformation::kSystemBattery;
    out.chemistry = chemistryOf(sysfsAttribute(*battery, "technology"));
    const CapacityScale scale = capacityScaleOf(*battery);
    if (scale.units == CapacityUnits::Relative) {
        out.capabilities |= BatteryInformation::kCapacityRelative;
        out.designedCapacity = 100;
        out.fullChargedCapacity = 100;
    } else {
        // Both capacities use the one scale read above, so they stay comparable with each other.
        out.designedCapacity = capacityMwh(*battery, scale, "full_design");
        out.fullChargedCapacity = capacityMwh(*battery, scale, "full");
    }
    return true;
}

bool SysfsBatteryDevices::queryStatus(unsigned device, uint32_t tag, BatteryStatus& out) {
    auto battery = batteryUnder(device, tag);
    if (!battery) return false;
    out = {};
    // An unreadable status becomes an empty string, which matches none of the cases and leaves
    // powerState as the reset above set it.
    std::string status = sysfsAttribute(*battery, "status").value_or("");
    if (status == "Charging") out.powerState = BatteryStatus::kCharging | BatteryStatus::kPowerOnLine;
    else if (status == "Discharging") out.powerState = BatteryStatus::kDischarging;
    else if (status == "Full" || status == "Not charging") out.powerState = BatteryStatus::kPowerOnLine;
    if (sysfsAttribute(*battery, "capacity_level").value_or("") == "Critical")
        out.powerState |= BatteryStatus::kCritical;

    // The limits are applied in microvolts, before the division: 12600000 gives 12600 mV, while a
    // negative or missing reading gives 0.
    const int64_t microvolts = std::clamp<int64_t>(sysfsNumber(*battery, "voltage_now").value_or(0), 0, INT32_MAX);
    out.voltage = clampToU32(microvolts / 1000);

    const CapacityScale scale = capacityScaleOf(*battery);
    if (scale.units == CapacityUnits::Relative)
        out.capacity = clampToU32(sysfsNumber(*battery, "capacity").value_or(0));
    else
        out.capacity = capacityMwh(*battery, scale, "now");

    // Drivers differ in the sign they give; the status decides it.
    const int64_t milliwatts = ratePowerMw(*battery);
    // Only "Discharging" turns the rate negative, so 15000 becomes -15000; with an unread status
    // it keeps its sign.
    out.rate = static_cast<int32_t>(status == "Discharging" ? -milliwatts : milliwatts);
    return true;
}

bool SysfsBatteryDevices::queryText(unsigned device, uint32_t tag, BatteryText which, std::u16string& out) {
    auto battery = batteryUnder(device, tag);
    if (!battery) return false;
    auto text = sysfsAttribute(*battery, which == BatteryText::DeviceName ? "model_name" : "manufacturer");
    if (!text) return false;
    out = fromUtf8(*text);
    return true;
}

}  // namespace nelvo
