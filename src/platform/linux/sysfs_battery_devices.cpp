#include "platform/linux/sysfs_battery_devices.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/file_io.h"
#include "base/wide_text.h"

namespace nelvo {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kPresentTag = 1;
// Attributes are a line of text; nothing longer is read.
constexpr std::streamsize kAttributeMaxBytes = 4096;

// An attribute's text without its line end; nullopt when it cannot be read.
std::optional<std::string> attribute(const fs::path& battery, const char* name) {
    std::string text;
    const FileReadStatus status = readWholeFile(battery / name, text, static_cast<size_t>(kAttributeMaxBytes));
    if (status != FileReadStatus::Ok && status != FileReadStatus::TooLarge) return std::nullopt;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

std::optional<int64_t> number(const fs::path& battery, const char* name) {
    auto text = attribute(battery, name);
    if (!text) return std::nullopt;
    int64_t value = 0;
    const char* end = text->data() + text->size();
    auto [ptr, error] = std::from_chars(text->data(), end, value);
    if (error != std::errc() || ptr != end) return std::nullopt;
    return value;
}

uint32_t clampToU32(int64_t value) {
    return static_cast<uint32_t>(std::clamp<int64_t>(value, 0, UINT32_MAX));
}

// How a battery counts its capacities.
enum class Units { Energy, Charge, Relative };

struct Scale {
    Units units = Units::Relative;
    int64_t designMicrovolts = 0;  // for Units::Charge
};

Scale scaleOf(const fs::path& battery) {
    if (number(battery, "energy_full") || number(battery, "energy_full_design")) return {Units::Energy, 0};
    if (number(battery, "charge_full") || number(battery, "charge_full_design")) {
        auto volts = number(battery, "voltage_min_design");
        if (!volts || *volts <= 0) volts = number(battery, "voltage_now");
        if (volts && *volts > 0) return {Units::Charge, *volts};
    }
    return {Units::Relative, 0};
}

// A capacity attribute in mWh: energy_<what> or charge_<what>; 0 when missing.
uint32_t capacityMwh(const fs::path& battery, const Scale& scale, const std::string& what) {
    if (scale.units == Units::Energy) {
        return clampToU32(number(battery, ("energy_" + what).c_str()).value_or(0) / 1000);
    }
    // µAh x µV = 10^-12 Wh; the product stays well inside 64 bits for real figures.
    int64_t microampHours = std::clamp<int64_t>(number(battery, ("charge_" + what).c_str()).value_or(0), 0, INT32_MAX);
    return clampToU32(microampHours * (std::min<int64_t>(scale.designMicrovolts, INT32_MAX)) / 1000000000);
}

std::array<uint8_t, 4> chemistryOf(const std::optional<std::string>& technology) {
    static constexpr std::pair<std::string_view, std::string_view> kCodes[] = {
        {"Li-ion", "LION"}, {"Li-poly", "LiP "}, {"NiMH", "NiMH"}, {"NiCd", "NiCd"},
        {"LiFe", "LiFe"},   {"LiMn", "LiMn"},
    };
    std::array<uint8_t, 4> code{};
    if (!technology) return code;
    for (const auto& [name, value] : kCodes) {
        if (*technology == name) std::copy_n(value.begin(), 4, code.begin());
    }
    return code;
}

// The tag of the battery in a battery folder: 0 when its slot is empty.
std::optional<uint32_t> tagOf(const fs::path& battery) {
    std::error_code error;
    if (!fs::is_directory(battery, error)) return std::nullopt;
    if (!fs::exists(battery / "present", error)) return kPresentTag;
    auto present = number(battery, "present");
    if (!present) return std::nullopt;
    return *present != 0 ? kPresentTag : 0;
}

// BAT0, BAT1, ..., BAT9, BAT10: shorter names first, then by name.
bool naturalLess(const fs::path& a, const fs::path& b) {
    std::string x = a.filename().string(), y = b.filename().string();
    if (x.size() != y.size()) return x.size() < y.size();
    return x < y;
}

}  // namespace

SysfsBatteryDevices::SysfsBatteryDevices(fs::path root) : root_(std::move(root)) {}

std::vector<fs::path> SysfsBatteryDevices::batteries() const {
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::directory_iterator it(root_, error), end; !error && it != end; it.increment(error)) {
        if (it->path().filename().string().starts_with("BAT")) found.push_back(it->path());
    }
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
    if (!current || *current == 0 || *current != tag) return std::nullopt;
    return all[device];
}

bool SysfsBatteryDevices::queryInformation(unsigned device, uint32_t tag, BatteryInformation& out) {
    auto battery = batteryUnder(device, tag);
    if (!battery) return false;
    out = {};
    if (attribute(*battery, "scope").value_or("") != "Device") out.capabilities |= BatteryInformation::kSystemBattery;
    out.chemistry = chemistryOf(attribute(*battery, "technology"));
    Scale scale = scaleOf(*battery);
    if (scale.units == Units::Relative) {
        out.capabilities |= BatteryInformation::kCapacityRelative;
        out.designedCapacity = 100;
        out.fullChargedCapacity = 100;
    } else {
        out.designedCapacity = capacityMwh(*battery, scale, "full_design");
        out.fullChargedCapacity = capacityMwh(*battery, scale, "full");
    }
    return true;
}

bool SysfsBatteryDevices::queryStatus(unsigned device, uint32_t tag, BatteryStatus& out) {
    auto battery = batteryUnder(device, tag);
    if (!battery) return false;
    out = {};
    std::string status = attribute(*battery, "status").value_or("");
    if (status == "Charging") out.powerState = BatteryStatus::kCharging | BatteryStatus::kPowerOnLine;
    else if (status == "Discharging") out.powerState = BatteryStatus::kDischarging;
    else if (status == "Full" || status == "Not charging") out.powerState = BatteryStatus::kPowerOnLine;
    if (attribute(*battery, "capacity_level").value_or("") == "Critical") out.powerState |= BatteryStatus::kCritical;

    int64_t microvolts = std::clamp<int64_t>(number(*battery, "voltage_now").value_or(0), 0, INT32_MAX);
    out.voltage = clampToU32(microvolts / 1000);

    Scale scale = scaleOf(*battery);
    if (scale.units == Units::Relative) out.capacity = clampToU32(number(*battery, "capacity").value_or(0));
    else out.capacity = capacityMwh(*battery, scale, "now");

    // Drivers differ in the sign they give; the status decides it.
    int64_t milliwatts = 0;
    if (auto power = number(*battery, "power_now")) {
        milliwatts = std::abs(std::clamp<int64_t>(*power, -INT32_MAX, INT32_MAX)) / 1000;
    } else if (auto current = number(*battery, "current_now")) {
        milliwatts = std::abs(std::clamp<int64_t>(*current, -INT32_MAX, INT32_MAX)) * microvolts / 1000000000;
    }
    milliwatts = std::min<int64_t>(milliwatts, INT32_MAX);
    out.rate = static_cast<int32_t>(status == "Discharging" ? -milliwatts : milliwatts);
    return true;
}

bool SysfsBatteryDevices::queryText(unsigned device, uint32_t tag, BatteryText which, std::u16string& out) {
    auto battery = batteryUnder(device, tag);
    if (!battery) return false;
    auto text = attribute(*battery, which == BatteryText::DeviceName ? "model_name" : "manufacturer");
    if (!text) return false;
    out = fromUtf8(*text);
    return true;
}

}  // namespace nelvo
