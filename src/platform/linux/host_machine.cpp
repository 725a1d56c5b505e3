/*
 * Poses as an embedded controller: writes land in an in-memory register map and a flipped device
 * bit calls HostDevices, while reads are put together from battery, backlight and feature queries
 * over the stored bytes. mutex_ guards the map and the event callback, actionMutex_ lines up the
 * device calls, and writeEC lets go of the first before taking the second, so the two are never
 * held together. Idleness goes out as driver-device counters, and outside brightness changes reach
 * the program through the subscribed callback.
 */
#include "platform/linux/host_machine.h"

#include <algorithm>
#include <optional>

#include "platform/ports/controller_registers.h"

namespace nelvo {

namespace {

// The register layout of series 12 (Setting/options12.ini).
constexpr uint32_t kBrightnessPort = 1105;
constexpr uint32_t kKbPort = 1108;
constexpr uint32_t kAudioPort = 1112;
constexpr uint32_t kLanPort = 1113;
constexpr uint32_t kVidPort = 1114;
constexpr uint32_t kLvdsPort = 1115;

// The battery byte: at or below 28 the program shortens the idle cut-off.
constexpr uint8_t kBatteryByteNormal = 60;
constexpr uint8_t kBatteryByteNearlyEmpty = 20;

// The hardware event that says the brightness keys were used.
constexpr uintptr_t kBrightnessEvent = uintptr_t{1} << 16;

bool changed(uint8_t before, uint8_t after, unsigned bit) { return ((before ^ after) & bit) != 0; }

// The handle of the one driver device.
constexpr int kInputDevice = 1;

}  // namespace

HostMachine::HostMachine(HostDevices& devices, InputIdle& input) : devices_(devices), input_(input) {}

int HostMachine::init() { return 0; }

void HostMachine::release() {}

uint32_t HostMachine::getLong32(int request, int argument) {
    if (request == kSeriesRequest) return kSeries;
    if (request == kPanelWmiRequest) {
        std::lock_guard actions(actionMutex_);
        devices_.setPanelPower(argument != 0);
    }
    return 0;
}

void HostMachine::setLong(int first, int second) {
    if (first != kLanWmiMethod) return;
    std::lock_guard actions(actionMutex_);
    devices_.setNetworking(second != 0);
}

namespace {

// The battery word a register holds, nullopt for a register that is none.
std::optional<uint32_t> batteryWord(const HostBatteryReading& b, uint32_t reg) {
    switch (reg) {
    case kDesignCapacityRegister: return b.designCapacity;
    case kFullChargeCapacityRegister: return b.fullCapacity;
    case kChargingCurrentRegister: return b.chargingPower;
    case kRemainingCapacityRegister: return b.remainingCapacity;
    case kBatteryWearRegister: return b.wearCount;
    default: return std::nullopt;
    }
}

// Runs the switch on a blank reading, where only whether a value comes back counts, so the list of
// battery registers stays in one place.
bool isBatteryWord(uint32_t reg) { return batteryWord(HostBatteryReading{}, reg).has_value(); }

}  // namespace

uint32_t HostMachine::readByte(uint32_t reg) {
    // A word's high byte stands in the register after it.
    const bool high = !isBatteryWord(reg) && isBatteryWord(reg - 1);
    const uint32_t word = high ? reg - 1 : reg;
    if (isBatteryWord(word)) {
        const std::optional<HostBatteryReading> b = devices_.battery();
        if (!b) return 0;
        // Capped to what two bytes hold: 70000 reads as 65535, where cutting bits off would give
        // 4464. A value of 4660 (0x1234) gives 52 at the word's own register and 18 at the next.
        const uint32_t value = std::min<uint32_t>(*batteryWord(*b, word), 0xFFFF);
        return (high ? value >> 8 : value) & 0xFFu;
    }
    switch (reg) {
    case kBatteryStartupByteRegister: {
        const std::optional<HostBatteryReading> b = devices_.battery();
        // No battery reading counts as the normal byte, 60, which lies above the limit of 28, so
        // the cut-off isn't shortened.
        return b && b->nearlyEmpty ? kBatteryByteNearlyEmpty : kBatteryByteNormal;
    }
    case kBrightnessPort: {
        std::lock_guard lock(mutex_);
        const uint8_t stored = registers_[reg];
        // Only the level bits come from the backlight, the rest from the last write: with a mask
        // of 7, stored 0x42 and level 5 read as 0x45.
        if (const std::optional<int> level = devices_.brightnessLevel())
            return (stored & ~kBrightnessLevelBits) | (static_cast<uint32_t>(*level) & kBrightnessLevelBits);
        return stored;
    }
    case kKbPort: {
        uint32_t value = 0;
        if (!devices_.hasBacklight()) value |= kHideBrightnessRowBit;
        if (!devices_.hasPowerProfiles()) value |= kHideCpuRowBit;
        std::lock_guard lock(mutex_);
        // The hide bits are ORed in on each read and not stored, so a write can't clear them while
        // the feature is missing.
        return registers_[reg] | value;
    }
    default: {
        std::lock_guard lock(mutex_);
        auto it = registers_.find(reg);
        return it == registers_.end() ? 0 : it->second;
    }
    }
}

uint32_t HostMachine::readEC(uint32_t reg, int width) {
    // Width 1 means two bytes, low one first: 52 at reg and 18 at reg + 1 make 18 * 256 + 52 =
    // 4660.
    if (width == 1) return readByte(reg) | readByte(reg + 1) << 8;
    return readByte(reg);
}

void HostMachine::writeEC(uint32_t reg, uint32_t value, int /*flag*/) {
    const uint8_t after = static_cast<uint8_t>(value & 0xFFu);
    uint8_t before = 0;
    {
        std::lock_guard lock(mutex_);
        // A register not yet in the map starts as 0 here, so its first write triggers an action
        // only for a bit that it sets.
        before = registers_[reg];
        registers_[reg] = after;
    }
    std::lock_guard actions(actionMutex_);
    switch (reg) {
    case kAudioPort:
        if (changed(before, after, kAudioRegisterBit)) devices_.setAudioMuted((after & kAudioRegisterBit) != 0);
        break;
    case kLanPort:
        if (changed(before, after, kLanRegisterBit)) devices_.setExternalOutputs((after & kLanRegisterBit) == 0);
        break;
    case kLvdsPort:
        if (changed(before, after, kLvdsRegisterBit)) devices_.setPanelBacklight((after & kLvdsRegisterBit) == 0);
        break;
    case kVidPort:  // kept only: Linux has no switch for it
    default: break;
    }
}

int HostMachine::subscribeEvents(std::function<void(uintptr_t wParam)> deliver) {
    std::lock_guard lock(mutex_);
    deliver_ = std::move(deliver);
    return 0;
}

void HostMachine::unsubscribeEvents() {
    std::lock_guard lock(mutex_);
    deliver_ = nullptr;
}

int HostMachine::openDriverDevice() { return kInputDevice; }

bool HostMachine::queryInputCounters(int handle, uint32_t& first, uint32_t& second) {
    if (handle != kInputDevice) return false;
    // Keyboard and touchpad as one: the tick of the last input changes with
    // every key press or pointer move.
    first = second = input_.lastInputTick();
    return true;
}

void HostMachine::brightnessChangedOutside() {
    std::function<void(uintptr_t)> deliver;
    {
        std::lock_guard lock(mutex_);
        deliver = deliver_;
    }
    // Called on a copy with mutex_ released: a callback that reads the brightness register back
    // would otherwise lock the same mutex twice on one thread.
    if (deliver) deliver(kBrightnessEvent);
}

}  // namespace nelvo
