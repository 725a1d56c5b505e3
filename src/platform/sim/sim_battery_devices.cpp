/*
 * Answers battery queries from the simulated machine's battery settings and controller registers,
 * keeping no state of its own. A caller first gets a tag from queryTag() and passes it to the
 * other queries. They return false and leave their output alone once the tag no longer matches.
 */
#include "platform/sim/sim_battery_devices.h"

#include "platform/sim/sim_machine.h"

namespace nelvo {

namespace {
constexpr uint32_t kPresentTag = 1;
}  // namespace

std::optional<uint32_t> SimBatteryDevices::queryTag(unsigned device) {
    // nullopt means there is no such slot; 0 means the slot is there but empty.
    if (device != 0) return std::nullopt;
    return machine_.battery().present ? kPresentTag : 0;
}

bool SimBatteryDevices::holds(unsigned device, uint32_t tag) {
    auto current = queryTag(device);
    // Tag 0 is refused outright, or it would match the 0 of an empty slot.
    return current && *current != 0 && *current == tag;
}

bool SimBatteryDevices::queryInformation(unsigned device, uint32_t tag, BatteryInformation& out) {
    if (!holds(device, tag)) return false;
    BatteryConfig battery = machine_.battery();
    out = {};
    out.capabilities = BatteryInformation::kSystemBattery;
    out.chemistry = {'L', 'I', 'O', 'N'};
    out.designedCapacity = battery.designCapacity;
    out.fullChargedCapacity = battery.fullCapacity;
    return true;
}

bool SimBatteryDevices::queryStatus(unsigned device, uint32_t tag, BatteryStatus& out) {
    if (!holds(device, tag)) return false;
    // battery() advances the charge model, so it comes before the register reads below.
    BatteryConfig battery = machine_.battery();
    out = {};
    if (battery.ac == AcLine::Offline) out.powerState = BatteryStatus::kDischarging;
    else if (battery.ac == AcLine::Online) out.powerState = BatteryStatus::kPowerOnLine;
    if (battery.charging) out.powerState |= BatteryStatus::kCharging;
    out.voltage = kVoltage;
    out.capacity = machine_.readEC(kRemainingCapacityRegister, 1) * kControllerUnit;
    int32_t rate = static_cast<int32_t>(machine_.readEC(kChargingCurrentRegister, 1) * kControllerUnit);
    // A current word of 150 becomes 1500 on mains and -1500 on battery.
    out.rate = battery.ac == AcLine::Offline ? -rate : rate;
    return true;
}

bool SimBatteryDevices::queryText(unsigned device, uint32_t tag, BatteryText which, std::u16string& out) {
    if (!holds(device, tag)) return false;
    out = which == BatteryText::DeviceName ? u"Sim Battery" : u"Nelvo Sim";
    return true;
}

}  // namespace nelvo
