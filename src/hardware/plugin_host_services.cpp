/*
 * Implements the service table through which the plug-in reaches settings, power status and power
 * actions. Each entry turns plain C arguments into a call on the settings module or a platform
 * port, and reduces the outcome to an integer where it returns one. The speed step count is the
 * exception: it is held here and has to be set before the plug-in can read a useful value.
 */
#include "hardware/plugin_host_services.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "base/global_state.h"
#include "config/settings_store.h"
#include "platform/ports/call_history.h"
#include "platform/ports/platform.h"
#include "platform/ports/power_actions.h"
#include "platform/ports/power_status_source.h"
#include "platform/ports/settings_registry.h"

namespace nelvo {

namespace {

// Reads as 0 until setMachineCpuLevelCount() is called.
std::atomic<int32_t> cpuLevelCountOfMachine{0};

// The plug-in calls these from the window's thread and the monitor thread;
// every port they use is thread-safe.

int32_t readDword(const char16_t* keyPath, const char16_t* valueName, uint32_t* out) {
    // Without a settings store nothing is read, not even the values held in memory.
    if (!platform().registry->exists() || !keyPath || !valueName || !out) return 0;
    // Through the settings module: the open batch and the values kept in memory count.
    std::optional<RegValue> value = loadSettingValue(keyPath, valueName);
    // The size is checked as well as the type, since four bytes are indexed below.
    if (!value || value->type != RegType::Dword || value->data.size() != 4) return 0;
    // Lowest byte first: 2C 01 00 00 gives 300. Each byte is widened before its shift, so the top
    // one cannot run into an int's sign bit.
    const auto& d = value->data;
    *out = uint32_t{d[0]} | uint32_t{d[1]} << 8 | uint32_t{d[2]} << 16 | uint32_t{d[3]} << 24;
    return 1;
}

int32_t writeDword(const char16_t* keyPath, const char16_t* valueName, uint32_t value) {
    if (!keyPath || !valueName) return 0;
    return storeSettingValue(keyPath, valueName, RegValue::dword(value)) ? 1 : 0;
}

int32_t createKey(const char16_t* keyPath) {
    if (!keyPath) return 0;
    return createSettingsKey(keyPath) ? 1 : 0;
}

void recordCall(const char* line) {
    if (line) platform().pluginCalls->record(line);
}

int32_t machineCpuLevelCount() { return cpuLevelCountOfMachine.load(std::memory_order_relaxed); }

int32_t mainsPower() {
    SystemPowerStatus status;
    if (!platform().powerStatus->read(status)) return -1;
    if (status.acLineStatus == 1) return 1;
    if (status.acLineStatus == 0) return 0;
    // Any line status other than 0 or 1 counts as unknown.
    return -1;
}

// Negative seconds from the plug-in mean nothing sensible: never.
uint32_t seconds(int32_t value) { return value > 0 ? static_cast<uint32_t>(value) : 0; }

int32_t setBacklightPercent(int32_t percent) {
    // Out-of-range requests are pulled to the nearest end: 130 becomes 100 and -5 becomes 0.
    return platform().powerActions->setBacklightPercent(std::clamp(percent, 0, 100)) ? 1 : 0;
}

int32_t setPowerProfile(const char* profile) {
    // A null profile gives 0 without reaching the port.
    return profile && platform().powerActions->setPowerProfile(profile) ? 1 : 0;
}

int32_t setDisplayOffSeconds(int32_t value) {
    return platform().powerActions->setDisplayOffSeconds(seconds(value)) ? 1 : 0;
}

int32_t setIdleSleep(int32_t sleepSeconds, int32_t hibernateSeconds) {
    return platform().powerActions->setIdleSleep(seconds(sleepSeconds), seconds(hibernateSeconds)) ? 1 : 0;
}

int32_t canHibernate() {
    return platform().powerActions->canHibernate() ? 1 : 0;
}

// The order must follow the fields of NelvoHostServices. Several entries share a signature, such
// as mainsPower and canHibernate, so swapping them would still compile.
const NelvoHostServices services = {
    sizeof(NelvoHostServices), readDword,           writeDword,           createKey,
    recordCall,                machineCpuLevelCount, mainsPower,          setBacklightPercent,
    setPowerProfile,           setDisplayOffSeconds, setIdleSleep,        canHibernate,
};

}  // namespace

const NelvoHostServices& hostServices() { return services; }

// The shared record gets a pointer, not a copy; the table has static storage, so it outlives this
// call.
void installHostServices() { globalState.hostServices = &services; }

void setMachineCpuLevelCount(int32_t count) {
    cpuLevelCountOfMachine.store(count, std::memory_order_relaxed);
}

}  // namespace nelvo
