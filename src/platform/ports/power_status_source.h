#pragma once
#include <cstdint>

namespace nelvo {

// The system power status in the form the program was designed on.
struct SystemPowerStatus {
    static constexpr uint32_t kUnknownLifeTime = 0xFFFFFFFFu;
    static constexpr uint8_t kChargingFlag = 8;
    static constexpr uint8_t kNoBatteryFlag = 128;
    static constexpr uint8_t kUnknown = 255;

    uint8_t acLineStatus = kUnknown;        // 0 offline, 1 online, 255 unknown
    uint8_t batteryFlag = kUnknown;         // bit 8 charging, 128 no battery, 255 unknown
    uint8_t batteryLifePercent = kUnknown;  // 0..100, 255 unknown
    uint32_t batteryLifeTime = kUnknownLifeTime;      // seconds or unknown
    uint32_t batteryFullLifeTime = kUnknownLifeTime;  // seconds or unknown
};

class PowerStatusSource {
public:
    virtual ~PowerStatusSource() = default;
    // False when the status could not be read; `out` is then left unknown.
    virtual bool read(SystemPowerStatus& out) = 0;
};

}  // namespace nelvo
