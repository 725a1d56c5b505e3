// Nelvo: the composition root. Chooses the platform adapters from machine.ini
// beside the program, then runs the application object.
#include <QApplication>
#include <QFont>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/global_state.h"
#include "app/tamber_app.h"
#include "hardware/plugin_host_services.h"
#include "platform/linux/executable_folder.h"
#include "platform/linux/locale_system_info.h"
#include "platform/linux/proc_stat_processor_times.h"
#include "platform/linux/proc_process_list.h"
#include "platform/linux/registry_file_store.h"
#include "platform/linux/runtime_dir.h"
#include "platform/linux/signal_bridge.h"
#include "platform/linux/single_instance_lock.h"
#include "platform/linux/stderr_debug_output.h"
#include "platform/linux/steady_clock.h"
#include "platform/linux/sysfs_battery_devices.h"
#include "platform/linux/unavailable_vesk_backend.h"
#include "platform/ports/call_history.h"
#include "platform/ports/platform.h"
#include "platform/qt/notification_area.h"
#include "platform/qt/qt_window_host.h"
#include "platform/sim/control_server.h"
#include "platform/sim/display_commands.h"
#include "platform/sim/load_commands.h"
#include "platform/sim/machine_commands.h"
#include "platform/sim/machine_config.h"
#include "platform/sim/monitor_commands.h"
#include "platform/sim/sim_battery_devices.h"
#include "platform/sim/sim_display_power.h"
#include "platform/sim/sim_load.h"
#include "modes/power_event_commands.h"
#include "platform/sim/sim_machine.h"
#include "status/status_commands.h"
#include "status/tray_commands.h"
#include "platform/sim/sim_processes.h"
#include "ui/ui_commands.h"

namespace {

// The single-instance guard that, once this copy owns it, opens what only the
// running copy may open (the control socket): a second copy stays silent.
class GuardThen : public nelvo::SingleInstance {
public:
    GuardThen(nelvo::SingleInstance& guard, std::function<void()> onAcquired)
        : guard_(guard), onAcquired_(std::move(onAcquired)) {}
    bool acquire(const std::string& name) override {
        if (!guard_.acquire(name)) return false;
        if (onAcquired_) onAcquired_();
        return true;
    }

private:
    nelvo::SingleInstance& guard_;
    std::function<void()> onAcquired_;
};

bool hasArgument(int argc, char** argv, const char* wanted) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], wanted) == 0) return true;
    }
    return false;
}

// How long a start at login waits for the session's notification area.
constexpr int kAutostartTrayWaitSeconds = 60;

}  // namespace

int main(int argc, char** argv) {
    using namespace nelvo;
    // Before any thread exists, so the session's signals reach only the bridge.
    SignalBridge::blockSignals();

    // Every relative path of the program resolves against its own folder.
    ExecutableFolder executableFolder;
    const std::filesystem::path folder = executableFolder.folder();
    std::error_code error;
    std::filesystem::current_path(folder, error);

    const MachineConfig config = loadMachineConfig(folder / "machine.ini");

    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 9));
    // The only argument looked at: started at login (the autostart entry),
    // the panel holding the notification area may come up after us.
    if (hasArgument(argc, argv, "--autostart") && !waitForNotificationArea(kAutostartTrayWaitSeconds)) {
        std::fprintf(stderr, "Nelvo: no notification area found; starting without it\n");
    }

    SteadyClock clock(config.clockRate);
    RegistryFileStore registry(RegistryFileStore::defaultPath());
    StderrDebugOutput debugOutput;
    QtWindowHost window;
    CallHistory pluginCalls;
    SingleInstanceLock lock(runtimeDir());

    Platform p;
    p.programFolder = &executableFolder;
    p.clock = &clock;
    p.registry = &registry;
    p.window = &window;
    p.debugOutput = &debugOutput;

    std::unique_ptr<SimMachine> machine;
    std::unique_ptr<SimLoad> simLoad;
    SimDisplayPower simDisplay;
    ProcStatProcessorTimes procStatTimes;
    std::unique_ptr<SimBatteryDevices> simBattery;
    SimProcesses simProcesses;
    ProcProcessList procProcesses;
    SysfsBatteryDevices sysfsBattery;
    ControlServer controlServer;
    LocaleSystemInfo localeSystemInfo;
    UnavailableVeskBackend unavailableVesk;
    std::function<void()> onAcquired;
    if (config.backend == Backend::Sim) {
        machine = std::make_unique<SimMachine>(config, clock, folder);
        p.systemInfo = machine.get();
        p.powerStatus = machine.get();
        p.inputIdle = machine.get();
        p.vesk = machine.get();
        simLoad = std::make_unique<SimLoad>(clock, config.processors);
        p.processorTimes = simLoad.get();
        p.displayPower = &simDisplay;
        simBattery = std::make_unique<SimBatteryDevices>(*machine);
        p.processList = &simProcesses;
        p.batteryDevices = simBattery.get();
        p.pluginCalls = &pluginCalls;
        addMachineCommands(controlServer.commands(), *machine, p);
        addLoadCommands(controlServer.commands(), *simLoad);
        addMonitorCommands(controlServer.commands(), simProcesses, *machine);
        addUiCommands(controlServer.commands(), p);
        addTrayCommands(controlServer.commands(), p);
        addPowerEventCommands(controlServer.commands(), p);
        addStatusCommands(controlServer.commands(), *machine, p);
        addDisplayCommands(controlServer.commands(), simDisplay);
        onAcquired = [&] { controlServer.start(controlSocketPath(config, folder)); };
    } else {
        p.systemInfo = &localeSystemInfo;
        p.vesk = &unavailableVesk;
        p.processorTimes = &procStatTimes;
        p.processList = &procProcesses;
        p.batteryDevices = &sysfsBattery;
    }
    GuardThen guard(lock, onAcquired);
    p.singleInstance = &guard;
    setMachineCpuLevelCount(config.cpuLevelCount);
    setPlatform(&p);

    SignalBridge signalBridge(window);
    CTamberApp app;
    app.InitInstance();
    controlServer.stop();
    app.ExitInstance();
    setPlatform(nullptr);
    return 0;
}
