#pragma once
#include "platform/ports/controller_registers.h"
// The battery as the battery class driver and the embedded controller report it.
#include <cstdint>

namespace nelvo {

// The first battery as the battery class driver describes it. Texts are
// zero-terminated; names are cut to 31 characters.
struct BatteryRecord {
    char16_t deviceName[32] = {};
    char16_t manufacturerName[32] = {};
    // The four chemistry bytes, each widened, then a zero.
    char16_t chemistry[5] = {};
    uint32_t fullChargedCapacity = 0;
    // Voltage and remaining capacity: filled for a system battery only.
    uint32_t voltage = 0;
    uint32_t remainingCapacity = 0;
    // kCapacityUnitRelative when the battery reports its capacities in percent.
    int32_t capacityUnit = 0;
};
inline constexpr int32_t kCapacityUnitRelative = 1;
inline constexpr int32_t kCapacityUnitAbsolute = 2;

// The idle wait KBsec1 becomes when the start-up battery byte is this or less.
inline constexpr uint32_t kShortIdleBatteryByte = 28;
inline constexpr int32_t kShortIdleKBsec1 = 300;

// Asks the battery class driver about the battery in the first slot: sets
// `count` to 0, then to 1 once the battery's tag was obtained, and fills
// `record` with what the driver answers. The record is only written, never
// cleared: a description step that fails leaves its fields as they were.
// No message is logged.
void queryBattery(BatteryRecord& record, int32_t& count);

// The battery step of start-up: the query above; without a battery sets
// noBattery, otherwise clears it and reads the full-charge capacity, the
// design capacity and the battery byte (which may shorten KBsec1 to 300).
void queryBattery();

// The health figure, once at start-up after queryBattery() and unless no
// battery was found: 100 when the wear register is 10 or less or the design
// capacity is not above the full-charge capacity (read again), otherwise
// full-charge x 100 / design, truncated. Kept in
// globalState.batteryCapacityPercent, where the plug-in reads it.
void computeBatteryHealth();

}  // namespace nelvo
