#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/ports/battery_devices.h"

namespace nelvo {

// The batteries the kernel's power-supply class shows: the system battery
// slots under /sys/class/power_supply (type "Battery", scope not "Device",
// whatever the folder's name: see isSystemBatterySlot), in natural order
// (BAT0, BAT1, ..., BAT10). A battery's tag is 1 while its "present"
// attribute is not 0 (a battery without that attribute is present) and 0 for
// an empty slot.
//
// Capacities are mWh: from energy_* (µWh), or from charge_* (µAh) times the
// design voltage (voltage_min_design, else voltage_now). A battery with
// neither reports relative capacities: 100 full, and its "capacity" percent
// remaining. Texts: model_name is the device name, manufacturer the
// manufacturer's.
class SysfsBatteryDevices : public BatteryDevices {
public:
    // `root` is the power-supply class folder; tests pass a folder of their own.
    explicit SysfsBatteryDevices(std::filesystem::path root = "/sys/class/power_supply");

    std::optional<uint32_t> queryTag(unsigned device) override;
    bool queryInformation(unsigned device, uint32_t tag, BatteryInformation& out) override;
    bool queryStatus(unsigned device, uint32_t tag, BatteryStatus& out) override;
    bool queryText(unsigned device, uint32_t tag, BatteryText which, std::u16string& out) override;

private:
    // The folder of battery `device`, when it holds a battery under `tag`.
    std::optional<std::filesystem::path> batteryUnder(unsigned device, uint32_t tag);
    std::vector<std::filesystem::path> batteries() const;

    std::filesystem::path root_;
};

}  // namespace nelvo
