#pragma once
// The simulated notebook's adapters, assembled in one place.
#include <filesystem>
#include <memory>

#include "platform/ports/call_history.h"
#include "platform/sim/machine_config.h"
#include "platform/sim/sim_battery_devices.h"
#include "platform/sim/sim_display_power.h"
#include "platform/sim/sim_load.h"
#include "platform/sim/sim_machine.h"
#include "platform/sim/sim_processes.h"
#include "platform/sim/sim_popup_menu.h"
#include "platform/sim/sim_shell.h"
#include "platform/sim/sim_tray_icon.h"

namespace nelvo {

class Clock;
struct Platform;

struct SimBackend {
    SimBackend(const MachineConfig& config, Clock& clock, const std::filesystem::path& programFolder);

    SimMachine machine;
    SimLoad load;
    SimDisplayPower display;
    SimBatteryDevices battery;
    SimProcesses processes;
    CallHistory pluginCalls;
    SimShell shell;
    SimTrayIcon trayIcon;
    SimPopupMenu popupMenu;
    // Whether the platform's tray icon and menus are the two above.
    bool simulatedTray = false;
};

// Builds the simulated machine described by `config` and points the
// platform's machine ports at it (system facts, power status, input idleness,
// the hardware-access library, processors, display, processes, battery and
// the plug-in's call record, the document opener) and, unless the
// configuration asks for the desktop's (TrayChoice::Qt), the tray icon and
// menus of a simulated notification area; the program resolves
// TrayChoice::Auto first, here it counts as Sim. The clock, registry, window
// and the other ports that do not depend on the machine stay the caller's.
std::unique_ptr<SimBackend> makeSimBackend(const MachineConfig& config, Clock& clock,
                                           const std::filesystem::path& programFolder, Platform& platform);

}  // namespace nelvo
