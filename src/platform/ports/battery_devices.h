#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace nelvo {

// What the battery class driver describes of one battery (BATTERY_INFORMATION).
struct BatteryInformation {
    // Capability bits.
    static constexpr uint32_t kSystemBattery = 0x80000000u;     // powers the system
    static constexpr uint32_t kCapacityRelative = 0x40000000u;  // capacities in percent, not mWh

    uint32_t capabilities = 0;
    // Four ASCII bytes, not terminated: "LION", "NiMH", "LiP "...
    std::array<uint8_t, 4> chemistry{};
    uint32_t designedCapacity = 0;     // mWh, or percent when relative
    uint32_t fullChargedCapacity = 0;  // mWh, or percent when relative
};

// The battery's present state (BATTERY_STATUS).
struct BatteryStatus {
    // Power-state bits.
    static constexpr uint32_t kPowerOnLine = 1;
    static constexpr uint32_t kDischarging = 2;
    static constexpr uint32_t kCharging = 4;
    static constexpr uint32_t kCritical = 8;

    uint32_t powerState = 0;
    uint32_t capacity = 0;  // remaining: mWh, or percent when relative
    uint32_t voltage = 0;   // mV
    int32_t rate = 0;       // mW; negative while discharging
};

// The texts a battery reports.
enum class BatteryText { DeviceName, ManufactureName };

// The battery class driver's devices (one per battery slot, in the system's
// order), queried as the program queries them: first the tag of the battery
// in the slot, then its description under that tag. A tag is 0 when the slot
// holds no battery; a query under a tag that is not the slot's current one
// fails, as a battery taken out between two queries makes it fail.
class BatteryDevices {
public:
    virtual ~BatteryDevices() = default;
    // The tag of the battery in slot `device` (0 first); 0 for an empty slot;
    // nullopt when there is no such device or it cannot be queried.
    virtual std::optional<uint32_t> queryTag(unsigned device) = 0;
    // Each false when the query fails; `out` is then unspecified.
    virtual bool queryInformation(unsigned device, uint32_t tag, BatteryInformation& out) = 0;
    virtual bool queryStatus(unsigned device, uint32_t tag, BatteryStatus& out) = 0;
    virtual bool queryText(unsigned device, uint32_t tag, BatteryText which, std::u16string& out) = 0;
};

}  // namespace nelvo
