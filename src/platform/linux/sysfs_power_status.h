#pragma once
#include <filesystem>

#include "platform/ports/power_status_source.h"

namespace nelvo {

// The system power status from the kernel's power-supply class.
//
// Mains: online while any line supply (type "Mains", "USB...", "Wireless",
// "BrickID") is online; offline when such supplies exist and none is. A
// machine without one (some tablets, boards on a barrel jack) is online when
// a battery says "Charging" or "Full", offline when one says "Discharging",
// and unknown otherwise.
//
// Batteries: the system batteries (see isSystemBattery). The percent is the
// summed energy_now over the summed energy_full (charge_* where a battery
// counts charge; both made energy with its voltage when the batteries
// differ), else the mean of their "capacity", never above 100. Times are
// given only while the batteries discharge on battery power: the remaining
// and the full energy over the summed power draw (current for charge), in
// seconds; unknown when the draw is 0 or missing.
class SysfsPowerStatus : public PowerStatusSource {
public:
    // `root` is the power-supply class folder; tests pass a folder of their own.
    explicit SysfsPowerStatus(std::filesystem::path root = "/sys/class/power_supply");

    // False only when the class folder cannot be read at all.
    bool read(SystemPowerStatus& out) override;

private:
    std::filesystem::path root_;
};

}  // namespace nelvo
