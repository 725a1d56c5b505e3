#pragma once
#include <atomic>
#include <cstdint>

struct NelvoHostServices;

namespace nelvo {

// The program's one process-wide record of configuration and run-time state.
// Its address is handed to the power-scheme plug-in, which reads it and fills
// cpuLevelCount; the plug-in is built from this same header. Fields that both
// threads touch without a lock are relaxed atomics.
struct GlobalState {
    // Services the plug-in uses to reach the host's settings store and records.
    const NelvoHostServices* hostServices = nullptr;

    // Start-up and shutdown.
    int32_t windowsMinorVersion = 0;
    int32_t wow64 = 0;
    int32_t portuguese = 0;
    int32_t trayMenuExtraWidth = 0;
    int32_t mainsAtStart = 0;
    std::atomic<int32_t> ShuttingDown{0};

    // Machine series.
    uint32_t SeriesNumber = 0;
    int32_t SimpleSeries = 0;

    // Series script answers.
    int32_t checkSeries = 0;
    int32_t veskMCsupport = 0;
    // Device feature flags (1: supported; the optical drive: not 0) and their
    // initial state codes, named as the script functions that set them.
    int32_t ODD = 0;
    int32_t LVDS03 = 0;
    int32_t LVDS10 = 0;
    int32_t Audio = 0;
    int32_t LAN01 = 0;
    int32_t LAN02 = 0;
    int32_t LANall = 0;
    int32_t VID = 0;
    int32_t LongBattery = 0;
    int32_t ODDvisible = 0;
    int32_t LVDS03Visible = 0;
    int32_t LVDS10Visible = 0;
    int32_t AudioVisible = 0;
    int32_t LAN01Visible = 0;
    int32_t LAN02Visible = 0;
    int32_t LANallVisible = 0;
    int32_t VIDvisible = 0;
    int32_t LongBvisible = 0;
    // The script's version text, zero-terminated (at most 255 characters).
    char16_t PWMversion[256] = {};

    // Filled by the plug-in's SetGlobals: the processor speed steps.
    int32_t cpuLevelCount = 0;
    // Stored for the plug-in.
    int32_t processorCount = 0;
    int32_t batteryCapacityPercent = 0;

    // Hardware events.
    std::atomic<int32_t> BrightnessChanged{0};

    // Power modes.
    int32_t lastDynamicSubMode = 1;
    // 1: the stored mode follows the power source ("ACDCswitch").
    int32_t ACDCswitch = 0;

    // Monitor thread.
    std::atomic<int32_t> monitorFinished{1};
};

// The record itself. Zero-filled with its presets before the application starts.
extern GlobalState globalState;

// Puts the record back to its load-time contents (the presets above); used by
// tests that run the start-up sequence more than once in one process.
void resetGlobalState();

// 1 when the operating system reports major >= 6 and minor == 2.
extern int32_t IsWindows62;

}  // namespace nelvo
