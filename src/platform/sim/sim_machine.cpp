/*
 * Models a notebook whose battery, controller registers and input activity are driven from outside
 * and read through the platform ports. Battery accesses first advance the charge model to the
 * clock's tick, which may also rewrite the capacity and current registers. Register writes and
 * recorded calls end in saveState(), which puts the registers and call histories, but not the
 * battery settings, in the state file. mutex_ guards the model and is not recursive, so it must be
 * released before saveState(), which takes saveMutex_ and then mutex_.
 */
#include "platform/sim/sim_machine.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/file_io.h"
#include "platform/ports/clock.h"
#include "platform/ports/controller_registers.h"
#include "platform/sim/machine_state.h"

namespace nelvo {

namespace {
constexpr uint32_t kRegisterCount = 0x10000;

// The low limits are tested from the smallest up, so 3 % gives 4 and not 2, while 33 to 66 % gives
// 0. At 80 % and charging, the 1 for a high charge is combined with the charging bit.
uint8_t batteryFlagFor(int percent, bool charging) {
    uint8_t flag = 0;
    if (percent > 66) flag = 1;
    else if (percent < 5) flag = 4;
    else if (percent < 33) flag = 2;
    if (charging) flag |= SystemPowerStatus::kChargingFlag;
    return flag;
}
}  // namespace

SimMachine::SimMachine(const MachineConfig& config, Clock& clock, std::filesystem::path programFolder)
    : config_(config),
      clock_(clock),
      programFolder_(std::move(programFolder)),
      battery_(config.battery),
      ec_(kRegisterCount, 0),
      lastInputTick_(clock.tickCount()) {
    // A value above 0xFF fills two registers: 0x1234 for register 10 puts 0x34 in 10 and 0x12 in
    // 11. A smaller value leaves the next register alone.
    for (auto [reg, value] : config.ecRegisters) putRegister(reg, value, value > 0xFF);
    drain_.restart(clock_.tickCount(), battery_);
}

SimMachine::~SimMachine() {
    for (int fd : driverHandles_) ::close(fd);
}

// --- PowerStatusSource ---

bool SimMachine::read(SystemPowerStatus& out) {
    std::lock_guard lock(mutex_);
    advanceBattery();
    out = SystemPowerStatus{};
    out.acLineStatus = static_cast<uint8_t>(battery_.ac);
    if (!battery_.present) {
        out.batteryFlag = SystemPowerStatus::kNoBatteryFlag;
        return true;
    }
    if (battery_.percent) {
        int percent = std::clamp(*battery_.percent, 0, 100);
        out.batteryLifePercent = static_cast<uint8_t>(percent);
        out.batteryFlag = batteryFlagFor(percent, battery_.charging);
    }
    out.batteryLifeTime = battery_.lifetime.value_or(SystemPowerStatus::kUnknownLifeTime);
    return true;
}

// --- SystemInfo ---

OsVersion SimMachine::version() { return {config_.osMajor, config_.osMinor}; }
bool SimMachine::isWow64() { return config_.wow64; }
uint16_t SimMachine::defaultLangId() { return config_.langId; }
uint32_t SimMachine::defaultLcid() { return config_.lcid; }

// --- InputIdle ---

uint32_t SimMachine::lastInputTick() {
    std::lock_guard lock(mutex_);
    return lastInputTick_;
}

void SimMachine::input() {
    uint32_t now = clock_.tickCount();
    std::lock_guard lock(mutex_);
    lastInputTick_ = now;
    ++counterFirst_;
    ++counterSecond_;
}

// --- VeskBackend ---

int SimMachine::init() { return 0; }

void SimMachine::release() {}

uint32_t SimMachine::getLong32(int request, int argument) {
    if (request == kSeriesRequest && argument == 0) return config_.series;
    wmiCalls_.record("GetLong32 " + std::to_string(request) + " " + std::to_string(argument));
    saveState();
    return 0;
}

void SimMachine::setLong(int first, int second) {
    wmiCalls_.record("SetLong " + std::to_string(first) + " " + std::to_string(second));
    saveState();
}

uint32_t SimMachine::readByte(uint32_t reg) const { return reg < kRegisterCount ? ec_[reg] : 0; }

// The low byte comes first: 0x34 and 0x12 read as 0x1234. At the last register the high byte reads
// as 0.
uint32_t SimMachine::readWord(uint32_t reg) const { return readByte(reg) | (readByte(reg + 1) << 8); }

void SimMachine::putWord(uint32_t reg, uint32_t value) {
    // Writes both bytes or none, unlike putRegister(), which still stores the low byte at the last
    // register.
    if (reg + 1 >= kRegisterCount) return;
    ec_[reg] = static_cast<uint8_t>(value & 0xFF);
    ec_[reg + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

uint32_t SimMachine::readEC(uint32_t reg, int width) {
    std::lock_guard lock(mutex_);
    // Width 1 selects a word, other widths a single byte. The charge model is not advanced here,
    // so battery words date from the last battery access or register write.
    return width == 1 ? readWord(reg) : readByte(reg);
}

void SimMachine::writeEC(uint32_t reg, uint32_t value, int flag) {
    ecWrites_.record("WriteEC " + std::to_string(reg) + " " + std::to_string(value) + " " +
                     std::to_string(flag));
    {
        std::lock_guard lock(mutex_);
        // The controller's registers are bytes; a wider value keeps its low byte.
        if (reg < kRegisterCount) ec_[reg] = static_cast<uint8_t>(value & 0xFF);
    }
    saveState();
}

void SimMachine::putRegister(uint32_t reg, uint32_t value, bool word) {
    if (reg < kRegisterCount) ec_[reg] = static_cast<uint8_t>(value & 0xFF);
    if (word && reg + 1 < kRegisterCount) ec_[reg + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

void SimMachine::setRegister(uint32_t reg, uint32_t value, bool word) {
    {
        std::lock_guard lock(mutex_);
        putRegister(reg, value, word);
    }
    saveState();
}

// --- Kept across runs ---

void SimMachine::keepStateIn(std::filesystem::path file) {
    std::string bytes;
    int error = 0;
    const FileReadStatus status = readWholeFile(file, bytes, 16u << 20, nullptr, &error);
    if (status == FileReadStatus::Ok) {
        std::string why;
        // The kept registers replace the machine.ini values only after the whole file has parsed,
        // so a damaged file changes nothing in memory.
        if (std::optional<MachineState> kept = parseMachineState(bytes, why)) {
            {
                std::lock_guard lock(mutex_);
                std::copy(kept->registers.begin(), kept->registers.end(), ec_.begin());
            }
            ecWrites_.assign(std::move(kept->ecWrites));
            wmiCalls_.assign(std::move(kept->wmiCalls));
        } else {
            std::fprintf(stderr, "Nelvo: %s: %s; the simulated machine powers on from machine.ini\n",
                         file.c_str(), why.c_str());
        }
    } else if (status != FileReadStatus::Missing) {
        std::fprintf(stderr, "Nelvo: cannot read %s: %s; the simulated machine powers on from machine.ini\n",
                     file.c_str(), errnoText(error).c_str());
    }
    {
        // stateFile_ is set only after loading; until then saveState() does nothing, so the old
        // contents are not overwritten before they are read.
        std::lock_guard saving(saveMutex_);
        stateFile_ = std::move(file);
    }
    saveState();
}

void SimMachine::saveState() {
    std::lock_guard saving(saveMutex_);
    if (stateFile_.empty()) return;
    MachineState state;
    {
        std::lock_guard lock(mutex_);
        std::copy(ec_.begin(), ec_.end(), state.registers.begin());
    }
    state.ecWrites = ecWrites_.lines();
    state.wmiCalls = wmiCalls_.lines();
    std::string why;
    if (replaceFileAtomically(stateFile_, formatMachineState(state), {.mode = 0600, .owner = std::nullopt}, &why)) {
        // A success rearms the message, so a run of failed saves is reported once and not on every
        // register write.
        saveFailureReported_ = false;
    } else if (!saveFailureReported_) {
        saveFailureReported_ = true;
        std::fprintf(stderr, "Nelvo: cannot keep the simulated machine's state in %s: %s\n", stateFile_.c_str(),
                     why.c_str());
    }
}

void SimMachine::powerOnAfresh() {
    {
        std::lock_guard lock(mutex_);
        // Clearing comes first, so registers that config_ does not name go back to 0, as in the
        // constructor. The battery settings are not reset.
        std::fill(ec_.begin(), ec_.end(), 0);
        for (auto [reg, value] : config_.ecRegisters) putRegister(reg, value, value > 0xFF);
    }
    ecWrites_.clear();
    wmiCalls_.clear();
    saveState();
}

int SimMachine::subscribeEvents(std::function<void(uintptr_t wParam)> deliver) {
    std::lock_guard lock(eventMutex_);
    deliver_ = std::move(deliver);
    return 0;
}

void SimMachine::unsubscribeEvents() {
    std::lock_guard lock(eventMutex_);
    deliver_ = nullptr;
}

bool SimMachine::eventsSubscribed() {
    std::lock_guard lock(eventMutex_);
    return static_cast<bool>(deliver_);
}

bool SimMachine::raiseEvent(uintptr_t wParam) {
    std::lock_guard lock(eventMutex_);
    if (!deliver_) return false;
    // A copy, so the subscriber may unsubscribe from inside its own callback.
    auto deliver = deliver_;
    deliver(wParam);
    return true;
}

std::filesystem::path SimMachine::driverDevicePath() const {
    return config_.driverDevice.is_absolute() ? config_.driverDevice
                                              : programFolder_ / config_.driverDevice;
}

int SimMachine::openDriverDevice() {
    // O_NONBLOCK: a FIFO put at the device's path must not hang start-up.
    int fd = ::open(driverDevicePath().c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    std::lock_guard lock(mutex_);
    // Remembered so that queryInputCounters() can recognise the handle and the destructor can
    // close it.
    driverHandles_.insert(fd);
    return fd;
}

bool SimMachine::queryInputCounters(int handle, uint32_t& first, uint32_t& second) {
    // Both outputs are zeroed before the handle check, so a refused handle yields 0 and 0 rather
    // than stale values.
    first = 0;
    second = 0;
    std::lock_guard lock(mutex_);
    if (!driverHandles_.contains(handle)) return false;
    first = counterFirst_;
    second = counterSecond_;
    return true;
}

// --- Battery model ---

void SimMachine::advanceBattery() {
    // Without movement the registers are left alone, so a battery word written by setRegister() or
    // writeEC() stays until the model next moves.
    if (!drain_.advance(clock_.tickCount(), battery_)) return;
    uint32_t full = readWord(kFullChargeCapacityRegister);
    // Multiplying before dividing keeps the fraction: a full word of 4400 at 33 % gives 1452. At
    // 100 % the largest product, 65535 times 100, still fits in 32 bits.
    if (battery_.percent) putWord(kRemainingCapacityRegister, full * static_cast<uint32_t>(*battery_.percent) / 100);
    // A completed charge draws no more current.
    if (!battery_.charging) putWord(kChargingCurrentRegister, 0);
}

void SimMachine::restartBattery() { drain_.restart(clock_.tickCount(), battery_); }

void SimMachine::setAcLine(AcLine ac) {
    std::lock_guard lock(mutex_);
    // Time up to now is settled under the old mains line. The comparison below needs the old line
    // too, so battery_.ac is assigned after it; setting the same line again leaves the charging
    // flag as it is.
    advanceBattery();
    if (ac != battery_.ac) followCharger(ac);
    battery_.ac = ac;
    restartBattery();
}

void SimMachine::followCharger(AcLine ac) {
    // The current register stays: the battery device reports it as the
    // discharge rate on battery.
    if (ac == AcLine::Offline) {
        battery_.charging = false;
    } else if (ac == AcLine::Online && battery_.present && battery_.percent && *battery_.percent < 100) {
        // With a full-charge word of 4400 and no current set, charging starts at 2200; a current
        // already in the register is kept.
        battery_.charging = true;
        // A charger at half the full-charge capacity fills the battery in about two hours.
        if (readWord(kChargingCurrentRegister) == 0)
            putWord(kChargingCurrentRegister, readWord(kFullChargeCapacityRegister) / 2);
    }
}

void SimMachine::setBatteryPresent(bool present) {
    std::lock_guard lock(mutex_);
    // As in the other setters, elapsed time is settled under the old settings before the new one
    // takes effect and the model restarts.
    advanceBattery();
    battery_.present = present;
    restartBattery();
}

void SimMachine::setBatteryPercent(std::optional<int> percent) {
    std::lock_guard lock(mutex_);
    advanceBattery();
    // 130 becomes 100 and -5 becomes 0. With nullopt, advanceBattery() no longer touches the
    // remaining-capacity register.
    battery_.percent = percent ? std::optional<int>(std::clamp(*percent, 0, 100)) : std::nullopt;
    restartBattery();
}

void SimMachine::setBatteryCharging(bool charging) {
    std::lock_guard lock(mutex_);
    advanceBattery();
    battery_.charging = charging;
    restartBattery();
}

void SimMachine::setBatteryLifetime(std::optional<uint32_t> seconds) {
    std::lock_guard lock(mutex_);
    advanceBattery();
    battery_.lifetime = seconds;
    restartBattery();
}

BatteryConfig SimMachine::battery() {
    std::lock_guard lock(mutex_);
    advanceBattery();
    // A copy taken under the lock, so the caller sees the settings of one moment.
    return battery_;
}

}  // namespace nelvo
