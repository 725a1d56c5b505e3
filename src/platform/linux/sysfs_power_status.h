#pragma once
#include <filesystem>
#include <mutex>

#include "platform/linux/power_draw_average.h"
#include "platform/ports/power_status_source.h"

namespace nelvo {

class Clock;

// The system power status from the kernel's power-supply class.
//
// Mains: online while any line supply (type "Mains", "USB...", "Wireless",
// "BrickID") is online; offline when such supplies exist and none is. A
// machine without one (some tablets, boards on a barrel jack) is online when
// a battery says "Charging", "Full" or "Not charging", offline when one says
// "Discharging", and unknown otherwise. A machine without any system power
// supply (a desktop, a virtual machine; a mouse's battery does not count) is
// on mains power.
//
// Batteries: the system batteries (see isSystemBattery). The percent is the
// summed energy_now over the summed energy_full (charge_* where a battery
// counts charge; both made energy with its voltage when the batteries
// differ), else the mean of their "capacity", never above 100. Times are
// given only while the batteries discharge on battery power: the remaining
// and the full energy over the summed power draw (current for charge), in
// seconds; unknown when the draw is 0 or missing. With a clock the draw is
// the average over the last minute of the draws read (PowerDrawAverage),
// started afresh whenever the batteries start discharging; without one it is
// the draw of this reading.
class SysfsPowerStatus : public PowerStatusSource {
public:
    // `root` is the power-supply class folder; tests pass a folder of their own.
    explicit SysfsPowerStatus(std::filesystem::path root = "/sys/class/power_supply", Clock* clock = nullptr);

    // False only when the class folder is not a folder or cannot be looked
    // at; a missing one is a machine without power supplies.
    bool read(SystemPowerStatus& out) override;

private:
    std::filesystem::path root_;
    Clock* clock_;
    std::mutex drawMutex_;  // read() runs on several threads
    PowerDrawAverage draw_;
    size_t drawBatteries_ = 0;  // the batteries the average was made over
};

}  // namespace nelvo
