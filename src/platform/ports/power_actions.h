#pragma once
#include <cstdint>
#include <string>

namespace nelvo {

// The power settings a machine lets a mode change: what the power-scheme
// plug-in asks the host for. Each call answers whether it took effect; a
// machine that lacks the facility answers false every time (the host logs
// that once).
class PowerActions {
public:
    virtual ~PowerActions() = default;
    // The panel's backlight at `percent` (0..100) of its range.
    virtual bool setBacklightPercent(int percent) = 0;
    // The system power profile: "power-saver", "balanced" or "performance".
    virtual bool setPowerProfile(const std::string& profile) = 0;
    // Seconds without input before the display goes off; 0 never.
    virtual bool setDisplayOffSeconds(uint32_t seconds) = 0;
    // Seconds without input before the machine sleeps and hibernates; 0 never.
    virtual bool setIdleSleep(uint32_t sleepSeconds, uint32_t hibernateSeconds) = 0;
    // Whether the machine may hibernate at all.
    virtual bool canHibernate() = 0;
};

}  // namespace nelvo
