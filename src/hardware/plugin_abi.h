#pragma once
// The binary interface between Nelvo and its power-scheme plug-in
// ("./Danto.so", "./Ruvel.so"). Every entry point takes 32-bit integers and
// returns nothing the program uses; the plug-in reaches the host's settings
// store only through the service table the host puts in the shared record.
#include <cstdint>

extern "C" {

// Host services handed to the plug-in inside the shared record
// (`GlobalState::hostServices`). Key paths are relative to the user's root,
// e.g. u"Software\\VeskAP\\Tamber\\Normal"; texts are zero-terminated.
struct NelvoHostServices {
    uint32_t size;  // sizeof(NelvoHostServices), for growth
    // 1 and *out set when the REG_DWORD value exists, else 0.
    int32_t (*readDword)(const char16_t* keyPath, const char16_t* valueName, uint32_t* out);
    // Stores a REG_DWORD in an existing key; 1 on success.
    int32_t (*writeDword)(const char16_t* keyPath, const char16_t* valueName, uint32_t value);
    // Creates the key (and its parents); 1 on success.
    int32_t (*createKey)(const char16_t* keyPath);
    // Records one call as "NAME ARG ARG ..." for whoever watches the plug-in.
    void (*recordCall)(const char* line);
    // The machine's number of processor speed steps.
    int32_t (*machineCpuLevelCount)();
    // 1 on mains power, 0 on battery, -1 unknown.
    int32_t (*mainsPower)();
    // The machine's power settings, each 1 when it took effect and 0 when the
    // machine has no such setting (the simulated machine has none).
    // Backlight at a percentage of its range (0..100).
    int32_t (*setBacklightPercent)(int32_t percent);
    // "power-saver", "balanced" or "performance".
    int32_t (*setPowerProfile)(const char* profile);
    // Seconds without input before the display goes off; 0 never.
    int32_t (*setDisplayOffSeconds)(int32_t seconds);
    // Seconds without input before sleep and hibernation; 0 never.
    int32_t (*setIdleSleep)(int32_t sleepSeconds, int32_t hibernateSeconds);
    // 1 when the machine may hibernate.
    int32_t (*canHibernate)();
};

typedef void (*NelvoOnIconShutdownFn)();
typedef void (*NelvoFindPwrSchemeFn)();
typedef void (*NelvoSetGlobalsFn)(void* globalState);
typedef void (*NelvoSetupPowerPolicyFn)();
typedef void (*NelvoPwrApplyFn)(int32_t zero, int32_t mode, int32_t display, int32_t disk,
                                int32_t sleep, int32_t hibernate, int32_t brightness, int32_t cpu);
typedef void (*NelvoWriteBrightnessFn)(int32_t brightness);
typedef void (*NelvoRefreshPwrSchemesFn)(int32_t disk, int32_t display, int32_t sleep,
                                         int32_t hibernate);
typedef void (*NelvoGetPwrSchemesStatusFn)();
typedef void (*NelvoDynamicSwitchFn)(int32_t mode, int32_t storedBrightness, int32_t storedCpu,
                                     int32_t brightness, int32_t disk, int32_t display,
                                     int32_t sleep, int32_t hibernate);
typedef void (*NelvoRegWriteProfieFn)(int32_t profile);
typedef void (*NelvoApplyTempFn)(int32_t profile, int32_t disk, int32_t display, int32_t sleep,
                                 int32_t hibernate, int32_t brightness, int32_t cpu);
typedef void (*NelvoEnableHiberFn)();

}  // extern "C"
