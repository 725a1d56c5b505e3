#pragma once
#include "platform/ports/battery_devices.h"
#include "platform/ports/controller_registers.h"

namespace nelvo {

class SimMachine;

// The simulated machine's one battery slot as the battery class driver shows
// it. The tag is 1 while the battery is present and 0 when it is absent. The
// description is a system lithium-ion battery with the configured design and
// full capacities (mWh). Its remaining capacity and rate come from the
// embedded controller's words, the same figures the program reads there: the
// remaining capacity (register 1078) and the current (register 1076), which
// the simulated controller counts in units of 10 mWh and 10 mW. The rate is
// negative while the machine runs on battery.
class SimBatteryDevices : public BatteryDevices {
public:
    static constexpr uint32_t kControllerUnit = 10;
    static constexpr uint32_t kVoltage = 11100;  // mV

    explicit SimBatteryDevices(SimMachine& machine) : machine_(machine) {}

    std::optional<uint32_t> queryTag(unsigned device) override;
    bool queryInformation(unsigned device, uint32_t tag, BatteryInformation& out) override;
    bool queryStatus(unsigned device, uint32_t tag, BatteryStatus& out) override;
    bool queryText(unsigned device, uint32_t tag, BatteryText which, std::u16string& out) override;

private:
    bool holds(unsigned device, uint32_t tag);

    SimMachine& machine_;
};

}  // namespace nelvo
