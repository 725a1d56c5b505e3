/*
 * Owns the simulated devices as one object and points the platform's ports at its members. The
 * machine is built first, since the battery adapter works on a reference to it. The tray icon and
 * menu are connected as a pair or not at all.
 */
#include "platform/sim/sim_backend.h"

#include "platform/ports/platform.h"

namespace nelvo {

SimBackend::SimBackend(const MachineConfig& config, Clock& clock, const std::filesystem::path& programFolder)
    : machine(config, clock, programFolder),
      load(clock, config.processors),
      battery(machine),
      trayIcon(config.tray != TrayChoice::None) {}

std::unique_ptr<SimBackend> makeSimBackend(const MachineConfig& config, Clock& clock,
                                           const std::filesystem::path& programFolder, Platform& p) {
    // The ports receive addresses inside this heap object, which stay valid only while the
    // returned pointer keeps it alive.
    auto backend = std::make_unique<SimBackend>(config, clock, programFolder);
    p.systemInfo = &backend->machine;
    p.powerStatus = &backend->machine;
    p.inputIdle = &backend->machine;
    p.vesk = &backend->machine;
    p.processorTimes = &backend->load;
    p.displayPower = &backend->display;
    p.processList = &backend->processes;
    p.batteryDevices = &backend->battery;
    p.pluginCalls = &backend->pluginCalls;
    p.shell = &backend->shell;
    if (config.tray != TrayChoice::Qt) {
        p.trayIcon = &backend->trayIcon;
        p.popupMenu = &backend->popupMenu;
        backend->simulatedTray = true;
    }
    return backend;
}

}  // namespace nelvo
