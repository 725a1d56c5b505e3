#include "platform/linux/sysfs_power_status.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/linux/battery_units.h"
#include "platform/linux/sysfs_attributes.h"
#include "platform/ports/clock.h"

namespace nelvo {

namespace fs = std::filesystem;

namespace {

constexpr uint8_t kOffline = 0;
constexpr uint8_t kOnline = 1;
constexpr uint8_t kHighFlag = 1;
constexpr uint8_t kLowFlag = 2;
constexpr uint8_t kCriticalFlag = 4;

bool isLineSupply(const std::string& type) {
    return type == "Mains" || type.starts_with("USB") || type == "Wireless" || type == "BrickID";
}

// One battery's figures in its own units: µWh and µW, or µAh and µA.
struct Amounts {
    bool energy = true;
    std::optional<int64_t> now, full, rate;
    int64_t microvolts = 0;  // to make charge energy
};

std::optional<int64_t> nonNegative(std::optional<int64_t> value) {
    if (!value || *value < 0) return std::nullopt;
    return std::min<int64_t>(*value, INT32_MAX);
}

Amounts amountsOf(const fs::path& battery) {
    Amounts a;
    if (sysfsNumber(battery, "energy_now") || sysfsNumber(battery, "energy_full")) {
        a.now = nonNegative(sysfsNumber(battery, "energy_now"));
        a.full = nonNegative(sysfsNumber(battery, "energy_full"));
        if (sysfsNumber(battery, "power_now") || sysfsNumber(battery, "current_now"))
            a.rate = static_cast<int64_t>(ratePowerMw(battery)) * 1000;
    } else {
        a.energy = false;
        a.now = nonNegative(sysfsNumber(battery, "charge_now"));
        a.full = nonNegative(sysfsNumber(battery, "charge_full"));
        if (auto current = sysfsNumber(battery, "current_now"))
            a.rate = std::abs(std::clamp<int64_t>(*current, -INT32_MAX, INT32_MAX));
        auto volts = sysfsNumber(battery, "voltage_min_design");
        if (!volts || *volts <= 0) volts = sysfsNumber(battery, "voltage_now");
        a.microvolts = volts && *volts > 0 ? std::min<int64_t>(*volts, INT32_MAX) : 0;
    }
    return a;
}

// The sum of one figure over the batteries, in energy units when any battery
// counts energy (charge made energy with its voltage), else in charge units;
// nullopt when a battery lacks the figure or cannot be converted. For the
// draw, a battery that gives none (an idle second battery) adds nothing.
enum class Missing { Unknown, Zero };
std::optional<int64_t> total(const std::vector<Amounts>& batteries, std::optional<int64_t> Amounts::*figure,
                             Missing missing = Missing::Unknown) {
    const bool inEnergy = std::any_of(batteries.begin(), batteries.end(), [](const Amounts& a) { return a.energy; });
    int64_t sum = 0;
    bool any = false;
    for (const Amounts& a : batteries) {
        const std::optional<int64_t>& value = a.*figure;
        if (!value) {
            if (missing == Missing::Zero) continue;
            return std::nullopt;
        }
        any = true;
        if (a.energy || !inEnergy) {
            sum += std::min<int64_t>(*value, INT32_MAX);
        } else {
            if (a.microvolts <= 0) return std::nullopt;
            sum += std::min<int64_t>(*value, INT32_MAX) * a.microvolts / 1000000;
        }
    }
    if (!any) return std::nullopt;
    return sum;
}

// Seconds that `amount` lasts at `rate`; unknown without a draw.
uint32_t lifeSeconds(std::optional<int64_t> amount, std::optional<int64_t> rate) {
    if (!amount || !rate || *rate <= 0) return SystemPowerStatus::kUnknownLifeTime;
    const int64_t seconds = *amount * 3600 / *rate;
    return static_cast<uint32_t>(std::min<int64_t>(seconds, SystemPowerStatus::kUnknownLifeTime - 1));
}

std::optional<uint8_t> percentOf(const std::vector<Amounts>& amounts, const std::vector<fs::path>& batteries) {
    auto now = total(amounts, &Amounts::now);
    auto full = total(amounts, &Amounts::full);
    if (now && full && *full > 0) {
        return static_cast<uint8_t>(std::clamp<int64_t>((*now * 100 + *full / 2) / *full, 0, 100));
    }
    int64_t sum = 0, count = 0;
    for (const fs::path& battery : batteries) {
        if (auto capacity = sysfsNumber(battery, "capacity")) {
            sum += std::clamp<int64_t>(*capacity, 0, 100);
            ++count;
        }
    }
    if (count == 0) return std::nullopt;
    return static_cast<uint8_t>((sum + count / 2) / count);
}

}  // namespace

SysfsPowerStatus::SysfsPowerStatus(fs::path root, Clock* clock) : root_(std::move(root)), clock_(clock) {}

bool SysfsPowerStatus::read(SystemPowerStatus& out) {
    out = {};
    std::error_code error;
    const fs::file_status folder = fs::status(root_, error);
    if (error && !fs::exists(folder)) error.clear();  // no class folder: no supply
    if (error || (fs::exists(folder) && !fs::is_directory(folder))) return false;

    bool lineSupplyFound = false, lineSupplyUnread = false, lineOnline = false;
    std::vector<fs::path> batteries;
    for (const fs::path& supply : sysfsClassDevices(root_)) {
        const std::string type = sysfsAttribute(supply, "type").value_or("");
        if (isLineSupply(type)) {
            if (sysfsAttribute(supply, "scope").value_or("") == "Device") continue;
            auto online = sysfsNumber(supply, "online");
            if (!online) {  // unreadable: tells nothing
                lineSupplyUnread = true;
                continue;
            }
            lineSupplyFound = true;
            lineOnline = lineOnline || *online != 0;
        } else if (isSystemBattery(supply)) {
            batteries.push_back(supply);
        }
    }

    bool charging = false, discharging = false, held = false;
    for (const fs::path& battery : batteries) {
        const std::string status = sysfsAttribute(battery, "status").value_or("");
        charging = charging || status == "Charging";
        discharging = discharging || status == "Discharging";
        // Full, or held below full by a charge limit: on mains either way.
        held = held || status == "Full" || status == "Not charging";
    }

    if (lineSupplyFound) out.acLineStatus = lineOnline ? kOnline : kOffline;
    else if (charging || held) out.acLineStatus = kOnline;
    else if (discharging) out.acLineStatus = kOffline;

    if (batteries.empty()) {
        // Nothing but the wall can power a machine without a battery; one
        // whose line supply cannot be read is still unknown.
        if (!lineSupplyFound && !lineSupplyUnread) out.acLineStatus = kOnline;
        out.batteryFlag = SystemPowerStatus::kNoBatteryFlag;
        std::lock_guard lock(drawMutex_);
        draw_.clear();
        return true;
    }

    std::vector<Amounts> amounts;
    for (const fs::path& battery : batteries) amounts.push_back(amountsOf(battery));

    if (auto percent = percentOf(amounts, batteries)) {
        out.batteryLifePercent = *percent;
        uint8_t flag = 0;
        if (*percent > 66) flag |= kHighFlag;
        if (*percent < 33) flag |= kLowFlag;
        if (*percent < 5) flag |= kCriticalFlag;
        if (charging) flag |= SystemPowerStatus::kChargingFlag;
        out.batteryFlag = flag;
    }

    // A battery that reports a draw while another charges, or while on mains
    // power, gives no estimate of a life on battery.
    const bool onBattery = discharging && !charging && out.acLineStatus != kOnline;
    std::optional<int64_t> rate = onBattery ? total(amounts, &Amounts::rate, Missing::Zero) : std::nullopt;
    if (clock_) {
        std::lock_guard lock(drawMutex_);
        if (!onBattery || batteries.size() != drawBatteries_) draw_.clear();
        drawBatteries_ = batteries.size();
        const uint32_t now = clock_->tickCount();
        // A draw of 0 or none is a gap in the driver's figures, not a
        // machine that draws nothing: the minute's average stands.
        if (rate && *rate > 0) draw_.add(now, *rate);
        if (onBattery) rate = draw_.average(now);
    }
    if (onBattery) {
        out.batteryLifeTime = lifeSeconds(total(amounts, &Amounts::now), rate);
        out.batteryFullLifeTime = lifeSeconds(total(amounts, &Amounts::full), rate);
    }
    return true;
}

}  // namespace nelvo
