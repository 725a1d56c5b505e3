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
    // The battery health figure in percent (full-charge capacity against the
    // design capacity), computed once at start-up; the plug-in reads it here.
    int32_t batteryCapacityPercent = 0;

    // Hardware events.
    std::atomic<int32_t> BrightnessChanged{0};

    // Power modes.
    int32_t lastDynamicSubMode = 1;
    // 1: the stored mode follows the power source ("ACDCswitch").
    int32_t ACDCswitch = 0;

    // Monitor thread.
    std::atomic<int32_t> monitorFinished{1};

    // Main window: 1 while it is shown (the tray's Show command sets it,
    // hiding the window clears it); the monitor thread reads it.
    std::atomic<int32_t> windowShown{0};

    // Battery.
    // 1 while no battery is found; read by the window's paint.
    std::atomic<int32_t> noBattery{0};
    // Read from the embedded controller at start-up: the full-charge capacity
    // (kept as a float for the charging-time estimate) and the design capacity.
    float fullChargeCapacity = 0.0f;
    int32_t designCapacity = 0;

    // Options file.
    // [EC]: embedded-controller register numbers, named as their keys.
    int32_t SlientPort = 0;
    int32_t BrightnessPort = 0;
    int32_t ODDport = 0;
    int32_t SupportItemPort = 0;
    int32_t KBPort = 0;
    int32_t HDDport = 0;
    int32_t GPIOport = 0;
    int32_t AudioPort = 0;
    int32_t LANport = 0;
    int32_t VIDport = 0;
    int32_t LVDSport = 0;
    // [OPTIONS], named as their keys; ACDCswitch and profile carry an
    // "options" prefix, as the registry values of the same names are other data.
    int32_t TaskWaitSec = 0;
    int32_t optionsACDCswitch = 0;  // read only on a full-series machine
    int32_t FunctionEnable = 0;     // read only on a simple-series machine
    int32_t optionsProfile = 0;
    int32_t CriticalBattery = 0;
    int32_t SetThreadCPU = 0;
    int32_t DynVIDLoad = 0;
    int32_t DynVIDsec = 0;
    int32_t DynVIDtimer = 0;
    int32_t KBsec1 = 0;
    int32_t KBsec2 = 0;
    int32_t BatteryLow = 0;
    int32_t BatteryHigh = 0;
    int32_t BatteryInterval1 = 0;
    int32_t BatteryInterval2 = 0;
    int32_t BatteryInterval3 = 0;
    int32_t BatteryInterval4 = 0;
    int32_t BatteryInterval5 = 0;
    int32_t MLoading = 0;
    int32_t MPLoading = 0;
    int32_t HLoading = 0;
    int32_t TimeCount = 0;
    // The installation stamp and the [version] series text, zero-terminated.
    char16_t InstallStatus[256] = {};
    char16_t versionSeries[256] = {};

    // Language.
    // The chosen [Language] values, zero-terminated: the text file is
    // "<LanguageName>.ini"; UserManualName is the manual the help button opens.
    char16_t LanguageName[128] = {};
    char16_t UserManualName[128] = {};

    // Setting rows of the main window: the first two hidden by the machine's
    // keyboard-port register, set once by the row layout; the other four only
    // ever set by a power-scheme plug-in that writes them.
    int32_t hideBrightnessRow = 0;
    int32_t hideCpuRow = 0;
    int32_t hideDisplayOffRow = 0;
    int32_t hideDiskOffRow = 0;
    int32_t hideSleepRow = 0;
    int32_t hideHibernateRow = 0;
};

// The record itself. Zero-filled with its presets before the application starts.
extern GlobalState globalState;

// 1 when the operating system reports major >= 6 and minor == 2.
extern int32_t IsWindows62;
// Records the system version's verdict (start-up, once the version is known).
void setWindows62(bool windows62);

}  // namespace nelvo
