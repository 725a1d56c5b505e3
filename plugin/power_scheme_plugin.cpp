// The power-scheme plug-in's twelve entry points. Each records its call for
// whoever watches the plug-in; the ones whose results the program reads back
// keep them in the settings store; the settings of a mode take effect through
// power_effects.h (nothing on the simulated machine, this computer's power
// settings on the host).
#include <cstdint>
#include <type_traits>

#include "base/global_state.h"
#include "hardware/plugin_abi.h"
#include "mode_store.h"
#include "plugin_host.h"
#include "power_effects.h"

#define NELVO_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

using nelvo::recordCall;

NELVO_PLUGIN_EXPORT void SetGlobals(void* globalState) {
    auto* record = static_cast<nelvo::GlobalState*>(globalState);
    nelvo::keepHostRecord(record);
    recordCall("SetGlobals");
    // The program sizes the processor-speed slider by this and never sets it.
    if (record) record->cpuLevelCount = nelvo::machineCpuLevelCount();
}

NELVO_PLUGIN_EXPORT void OnIconShutdown() { recordCall("OnIconShutdown"); }

NELVO_PLUGIN_EXPORT void FindPwrScheme() { recordCall("FindPwrScheme"); }

NELVO_PLUGIN_EXPORT void SetupPowerPolicy() { recordCall("SetupPowerPolicy"); }

NELVO_PLUGIN_EXPORT void pwrApply(int32_t zero, int32_t mode, int32_t display, int32_t disk,
                                  int32_t sleep, int32_t hibernate, int32_t brightness,
                                  int32_t cpu) {
    recordCall("pwrApply", {zero, mode, display, disk, sleep, hibernate, brightness, cpu});
    nelvo::storeAppliedMode(mode);
    nelvo::applyModeSettings({display, disk, sleep, hibernate, brightness, cpu});
}

NELVO_PLUGIN_EXPORT void WriteBrightness(int32_t brightness) {
    // Called after the brightness keys moved the backlight: it is there
    // already, so nothing is set again.
    recordCall("WriteBrightness", {brightness});
}

NELVO_PLUGIN_EXPORT void RefreshPwrSchemes(int32_t disk, int32_t display, int32_t sleep,
                                           int32_t hibernate) {
    recordCall("RefreshPwrSchemes", {disk, display, sleep, hibernate});
    nelvo::applyTimeouts(disk, display, sleep, hibernate);
}

NELVO_PLUGIN_EXPORT void GetPwrSchemesStatus() { recordCall("GetPwrSchemesStatus"); }

NELVO_PLUGIN_EXPORT void DynamicSwitch(int32_t mode, int32_t storedBrightness, int32_t storedCpu,
                                       int32_t brightness, int32_t disk, int32_t display,
                                       int32_t sleep, int32_t hibernate) {
    recordCall("DynamicSwitch",
               {mode, storedBrightness, storedCpu, brightness, disk, display, sleep, hibernate});
    // The level Dynamic Switching chose brings its own stored brightness and
    // processor speed.
    nelvo::applyModeSettings({display, disk, sleep, hibernate, storedBrightness, storedCpu});
}

NELVO_PLUGIN_EXPORT void RegWriteProfie(int32_t profile) {
    recordCall("RegWriteProfie", {profile});
    nelvo::storeProfilesForPowerSource(profile);
}

NELVO_PLUGIN_EXPORT void ApplyTemp(int32_t profile, int32_t disk, int32_t display, int32_t sleep,
                                   int32_t hibernate, int32_t brightness, int32_t cpu) {
    recordCall("ApplyTemp", {profile, disk, display, sleep, hibernate, brightness, cpu});
    nelvo::storeModeSettings(profile, disk, display, sleep, hibernate, brightness, cpu);
    // Apply stores the settings of the mode in use: they take effect at once.
    nelvo::applyModeSettings({display, disk, sleep, hibernate, brightness, cpu});
}

NELVO_PLUGIN_EXPORT void EnableHiber() { recordCall("EnableHiber"); }

// The entry points must match the types the program binds them as.
static_assert(std::is_same_v<decltype(&SetGlobals), NelvoSetGlobalsFn>);
static_assert(std::is_same_v<decltype(&OnIconShutdown), NelvoOnIconShutdownFn>);
static_assert(std::is_same_v<decltype(&FindPwrScheme), NelvoFindPwrSchemeFn>);
static_assert(std::is_same_v<decltype(&SetupPowerPolicy), NelvoSetupPowerPolicyFn>);
static_assert(std::is_same_v<decltype(&pwrApply), NelvoPwrApplyFn>);
static_assert(std::is_same_v<decltype(&WriteBrightness), NelvoWriteBrightnessFn>);
static_assert(std::is_same_v<decltype(&RefreshPwrSchemes), NelvoRefreshPwrSchemesFn>);
static_assert(std::is_same_v<decltype(&GetPwrSchemesStatus), NelvoGetPwrSchemesStatusFn>);
static_assert(std::is_same_v<decltype(&DynamicSwitch), NelvoDynamicSwitchFn>);
static_assert(std::is_same_v<decltype(&RegWriteProfie), NelvoRegWriteProfieFn>);
static_assert(std::is_same_v<decltype(&ApplyTemp), NelvoApplyTempFn>);
static_assert(std::is_same_v<decltype(&EnableHiber), NelvoEnableHiberFn>);
