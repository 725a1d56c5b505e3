#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "platform/ports/call_history.h"
#include "platform/ports/input_idle.h"
#include "platform/ports/power_status_source.h"
#include "platform/ports/system_info.h"
#include "platform/ports/vesk_backend.h"
#include "platform/sim/battery_drain.h"
#include "platform/sim/machine_config.h"

namespace nelvo {

class Clock;

// The simulated machine behind the platform ports: its battery and mains
// line, its operating-system facts, its keyboard activity, and the vendor
// hardware (embedded controller, WMI methods, hardware events, driver
// device). One mutex guards the model, so the program's threads and the
// control commands may use it at once.
//
// The program reaches it only through the ports; the control commands (and
// tests) change it as the hardware or the user would, through the methods
// below the ports.
class SimMachine : public PowerStatusSource,
                   public SystemInfo,
                   public InputIdle,
                   public VeskBackend {
public:
    // `clock` gives the tick of input events; relative paths of the
    // configuration (the driver device) are taken from `programFolder`.
    SimMachine(const MachineConfig& config, Clock& clock, std::filesystem::path programFolder);
    ~SimMachine() override;
    SimMachine(const SimMachine&) = delete;
    SimMachine& operator=(const SimMachine&) = delete;

    // PowerStatusSource. Battery flag: 1 above 66 %, 2 below 33 %, 4 below
    // 5 %, plus 8 while charging; 128 without a battery; 255 when the charge
    // is unknown.
    bool read(SystemPowerStatus& out) override;

    // SystemInfo, from the configuration.
    OsVersion version() override;
    bool isWow64() override;
    uint16_t defaultLangId() override;
    uint32_t defaultLcid() override;

    // InputIdle.
    uint32_t lastInputTick() override;

    // VeskBackend. getLong32(4096, 0) answers the series number. Every other
    // GetLong32 and every SetLong is recorded in wmiCalls(); every WriteEC in
    // ecWrites(). Registers are 16-bit numbers; a write keeps the low byte.
    int init() override;
    void release() override;
    uint32_t getLong32(int request, int argument) override;
    void setLong(int first, int second) override;
    uint32_t readEC(uint32_t reg, int width) override;
    void writeEC(uint32_t reg, uint32_t value, int flag) override;
    int subscribeEvents(std::function<void(uintptr_t wParam)> deliver) override;
    void unsubscribeEvents() override;
    int openDriverDevice() override;
    bool queryInputCounters(int handle, uint32_t& first, uint32_t& second) override;

    // --- The outside world: what the hardware and the user do. ---

    // Battery and mains. The charge moves with the clock (BatteryDrain) and is
    // brought up to date whenever the battery is read; each setter restarts
    // that model from the values it leaves.
    void setAcLine(AcLine ac);
    void setBatteryPresent(bool present);
    void setBatteryPercent(std::optional<int> percent);  // 0..100 (clamped) or unknown
    void setBatteryCharging(bool charging);
    void setBatteryLifetime(std::optional<uint32_t> seconds);  // unknown when nullopt
    BatteryConfig battery();

    // A key press or pointer move: the last-input tick becomes now and both
    // driver counters go up by one.
    void input();

    // The hardware itself sets a register (not a write of the program, so not
    // recorded): a byte, or a little-endian word over reg and reg + 1.
    void setRegister(uint32_t reg, uint32_t value, bool word);

    // Raises a hardware event; false when nobody subscribed (it is dropped).
    bool raiseEvent(uintptr_t wParam);
    bool eventsSubscribed();

    // The program's calls, oldest first: "WriteEC REG VALUE FLAG",
    // "GetLong32 REQUEST ARGUMENT", "SetLong FIRST SECOND".
    CallHistory& ecWrites() { return ecWrites_; }
    CallHistory& wmiCalls() { return wmiCalls_; }

    // --- Kept across program runs. ---

    // Keeps the registers and the two histories in `file`: loads it now when
    // it is there (a damaged file is reported on standard error and the
    // power-on state of machine.ini stays), then saves after every change the
    // program or a control command makes and on saveState(). Once, before the
    // program's threads use the machine.
    void keepStateIn(std::filesystem::path file);
    // Writes the file now (atomically); nothing without keepStateIn.
    void saveState();
    // Back to machine.ini's power-on state: its registers, no recorded calls;
    // the file is rewritten.
    void powerOnAfresh();
    std::filesystem::path stateFile() const { return stateFile_; }

    const MachineConfig& config() const { return config_; }
    // Where the driver device is looked for.
    std::filesystem::path driverDevicePath() const;

private:
    // A byte, or a little-endian word over reg and reg + 1. Mutex held.
    void putRegister(uint32_t reg, uint32_t value, bool word);
    uint32_t readByte(uint32_t reg) const;  // mutex held
    // A little-endian word in two registers. Mutex held.
    uint32_t readWord(uint32_t reg) const;
    void putWord(uint32_t reg, uint32_t value);
    // Brings the battery up to the clock's tick and, when it moved, the
    // remaining-capacity and charging-current registers with it. Mutex held.
    void advanceBattery();
    void restartBattery();  // mutex held
    // Plugging in starts charging a battery that is not full; unplugging
    // stops it. Mutex held.
    void followCharger(AcLine ac);

    const MachineConfig config_;
    Clock& clock_;
    const std::filesystem::path programFolder_;

    std::mutex mutex_;
    BatteryConfig battery_;
    BatteryDrain drain_;
    std::vector<uint8_t> ec_;  // 65536 registers
    uint32_t lastInputTick_ = 0;
    uint32_t counterFirst_ = 0;
    uint32_t counterSecond_ = 0;
    std::set<int> driverHandles_;

    // Held while an event is delivered, so that after unsubscribeEvents()
    // returns no delivery is still running into the old subscriber.
    std::recursive_mutex eventMutex_;
    std::function<void(uintptr_t)> deliver_;

    CallHistory ecWrites_;
    CallHistory wmiCalls_;

    // Set once by keepStateIn; saves take saveMutex_ first, so two of them
    // write their snapshots in the order they took them.
    std::filesystem::path stateFile_;
    std::mutex saveMutex_;
    bool saveFailureReported_ = false;
};

}  // namespace nelvo
