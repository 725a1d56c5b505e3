#pragma once
#include <cstdint>
#include <optional>

#include "platform/sim/machine_config.h"

namespace nelvo {

// How the simulated battery's charge moves with time: on battery power it
// drains (a full battery lasts four hours), on mains power while charging it
// fills (two hours from empty to full) and charging ends at 100 %. Nothing
// runs in the background: the owner calls advance() with the clock's tick
// whenever the battery is looked at, and the charge is worked out from the
// time passed since the last look.
//
// The reported percent moves in whole steps, one after a full per cent has
// gone by, so a value set by hand holds until the battery has really moved.
// The remaining life time on battery follows the reported percent: a life
// time set by hand is scaled with the charge, an unknown one becomes the
// estimate from the charge once the percent has moved.
class BatteryDrain {
public:
    static constexpr uint32_t kFullDischargeMs = 4u * 60u * 60u * 1000u;
    static constexpr uint32_t kFullChargeMs = 2u * 60u * 60u * 1000u;

    // Starts the model afresh from the values of `battery` at `tick` (after
    // the battery was set by hand).
    void restart(uint32_t tick, const BatteryConfig& battery);

    // Moves the battery on to `tick`: its percent, its life time and, when a
    // charge completes, its charging flag. True when any of them changed.
    bool advance(uint32_t tick, BatteryConfig& battery);

    // The exact charge in per cent (between steps of the reported percent).
    double charge() const { return charge_; }

private:
    uint32_t anchorTick_ = 0;
    double charge_ = 0.0;                 // per cent, not rounded
    int startPercent_ = 0;                // the reported percent at the restart
    std::optional<uint32_t> startLifetime_;  // set by hand, at the restart; nullopt: estimate
    std::optional<uint32_t> ownLifetime_;    // the life time this model reported last
};

}  // namespace nelvo
