/*
 * Describes the first battery from the battery class driver, and derives the start-up battery
 * globals from embedded controller registers. The start-up query uses the driver only to learn
 * whether a battery is there: its record is dropped and the capacities come from the controller.
 * The health figure relies on noBattery and designCapacity as that query left them, so it has to
 * be computed afterwards.
 */
#include "hardware/battery_query.h"

#include <algorithm>
#include <optional>
#include <string>

#include "base/global_state.h"
#include "hardware/vesk_io.h"
#include "platform/ports/battery_devices.h"
#include "platform/ports/platform.h"

namespace nelvo {

namespace {

// Only the first battery slot is examined.
constexpr unsigned kFirstBattery = 0;
constexpr size_t kBatteryNameMaxChars = 31;
constexpr uint32_t kHealthyWearCount = 10;
constexpr int32_t kFullHealth = 100;

// Each description step asks for the tag again and is skipped when there is
// no battery under it any more.
std::optional<uint32_t> currentTag(BatteryDevices& devices) {
    std::optional<uint32_t> tag = devices.queryTag(kFirstBattery);
    // A tag of 0 is turned into an empty result, so callers have one case to test.
    if (!tag || *tag == 0) return std::nullopt;
    return tag;
}

void copyName(const std::u16string& name, char16_t (&out)[32]) {
    // At most 31 characters are copied, so the zero lands at index 31 at the latest, the last
    // place in the array.
    size_t n = std::min(name.size(), kBatteryNameMaxChars);
    std::copy_n(name.begin(), n, out);
    out[n] = u'\0';
}

void describeBattery(BatteryDevices& devices, BatteryRecord& record) {
    if (auto tag = currentTag(devices)) {
        BatteryInformation info;
        if (devices.queryInformation(kFirstBattery, *tag, info)) {
            for (size_t i = 0; i < info.chemistry.size(); ++i) record.chemistry[i] = info.chemistry[i];
            record.chemistry[4] = u'\0';
            record.fullChargedCapacity = info.fullChargedCapacity;
            record.capacityUnit = (info.capabilities & BatteryInformation::kCapacityRelative)
                                      ? kCapacityUnitRelative
                                      : kCapacityUnitAbsolute;
            BatteryStatus status;
            // The status is asked for under the same tag as the information, and only once that
            // has succeeded, because the capability bits come from it.
            if ((info.capabilities & BatteryInformation::kSystemBattery) &&
                devices.queryStatus(kFirstBattery, *tag, status)) {
                record.voltage = status.voltage;
                record.remainingCapacity = status.capacity;
            }
        }
    }
    if (auto tag = currentTag(devices)) {
        std::u16string name;
        if (devices.queryText(kFirstBattery, *tag, BatteryText::DeviceName, name)) copyName(name, record.deviceName);
    }
    if (auto tag = currentTag(devices)) {
        std::u16string name;
        if (devices.queryText(kFirstBattery, *tag, BatteryText::ManufactureName, name))
            copyName(name, record.manufacturerName);
    }
}

}  // namespace

void queryBattery(BatteryRecord& record, int32_t& count) {
    count = 0;
    BatteryDevices* devices = platform().batteryDevices;
    // A slot whose tag is 0 holds no battery.
    if (!currentTag(*devices)) return;
    // From here the battery counts, however much of it can be described.
    count = 1;
    describeBattery(*devices, record);
}

void queryBattery() {
    BatteryRecord record;
    int32_t count = 0;
    queryBattery(record, count);
    if (count <= 0) {
        globalState.noBattery = 1;
        return;
    }
    globalState.noBattery = 0;
    globalState.fullChargeCapacity = static_cast<float>(ReadECRegister(kFullChargeCapacityRegister, 1));
    globalState.designCapacity = static_cast<int32_t>(ReadECRegister(kDesignCapacityRegister, 1));
    // A byte of 28 shortens the wait to 300; at 29 KBsec1 keeps the value it had.
    if (ReadECRegister(kBatteryStartupByteRegister, 0) <= kShortIdleBatteryByte) {
        globalState.KBsec1 = kShortIdleKBsec1;
    }
}

void computeBatteryHealth() {
    if (globalState.noBattery) return;
    uint32_t wear = ReadECRegister(kBatteryWearRegister, 1);
    uint32_t full = ReadECRegister(kFullChargeCapacityRegister, 1);
    uint32_t design = static_cast<uint32_t>(globalState.designCapacity);
    // A design capacity of 0 is never above the full charge, so it ends here and cannot reach the
    // division below.
    if (wear <= kHealthyWearCount || design <= full) {
        globalState.batteryCapacityPercent = kFullHealth;
        return;
    }
    // With a wear count of 11, a full charge of 4500 and a design capacity of 5200, 86.5 is cut to
    // 86.
    globalState.batteryCapacityPercent = static_cast<int32_t>(static_cast<double>(full) * 100.0 / design);
}

}  // namespace nelvo
