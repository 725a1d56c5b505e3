#include "platform/sim/battery_drain.h"

#include <algorithm>
#include <cmath>

namespace nelvo {

namespace {
constexpr double kDrainPerMs = 100.0 / BatteryDrain::kFullDischargeMs;
constexpr double kFillPerMs = 100.0 / BatteryDrain::kFullChargeMs;
// Seconds of battery life per per cent of charge.
constexpr double kLifeSecondsPerPercent = BatteryDrain::kFullDischargeMs / 1000.0 / 100.0;
}  // namespace

void BatteryDrain::restart(uint32_t tick, const BatteryConfig& battery) {
    anchorTick_ = tick;
    startPercent_ = battery.percent.value_or(0);
    charge_ = startPercent_;
    // A life time the model worked out itself stays an estimate; one set by
    // hand is scaled with the charge from here on.
    bool ownEstimate = !startLifetime_ && ownLifetime_ && battery.lifetime == ownLifetime_;
    if (!ownEstimate) startLifetime_ = battery.lifetime;
}

bool BatteryDrain::advance(uint32_t tick, BatteryConfig& battery) {
    // Unsigned difference: the tick count may wrap between two looks.
    uint32_t elapsed = tick - anchorTick_;
    anchorTick_ = tick;
    if (!battery.present || !battery.percent || elapsed == 0) return false;

    int reported = *battery.percent;
    bool ended = false;
    if (battery.ac == AcLine::Offline) {
        charge_ = std::max(0.0, charge_ - elapsed * kDrainPerMs);
        // Falls one step only after a whole per cent has gone.
        reported = static_cast<int>(std::ceil(charge_ - 1e-9));
    } else if (battery.ac == AcLine::Online && battery.charging) {
        charge_ = std::min(100.0, charge_ + elapsed * kFillPerMs);
        reported = static_cast<int>(std::floor(charge_ + 1e-9));
        if (reported >= 100) {
            battery.charging = false;
            ended = true;
        }
    } else {
        return false;
    }
    reported = std::clamp(reported, 0, 100);
    if (reported == *battery.percent) return ended;
    battery.percent = reported;

    if (battery.ac == AcLine::Offline) {
        if (startLifetime_ && startPercent_ > 0) {
            battery.lifetime = static_cast<uint32_t>(
                static_cast<uint64_t>(*startLifetime_) * static_cast<uint64_t>(reported) /
                static_cast<uint64_t>(startPercent_));
        } else {
            battery.lifetime = static_cast<uint32_t>(reported * kLifeSecondsPerPercent);
        }
        ownLifetime_ = battery.lifetime;
    }
    return true;
}

}  // namespace nelvo
