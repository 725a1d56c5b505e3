// Nelvo: the composition root. Chooses the platform adapters from machine.ini
// beside the program (and the files it lets override it), then runs the
// application object.
#include <QApplication>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/desktop_mode_follow.h"
#include "app/program.h"
#include "app/tamber_app.h"
#include "base/user_folders.h"
#include "base/wide_text.h"
#include "base/write_log.h"
#include "control/control_server.h"
#include "control/host_commands.h"
#include "control/sim_commands.h"
#include "hardware/plugin_host_services.h"
#include "platform/linux/dl_library_loader.h"
#include "platform/linux/executable_folder.h"
#include "platform/linux/host_backend.h"
#include "platform/linux/host_mapping.h"
#include "platform/linux/registry_file_store.h"
#include "platform/linux/signal_bridge.h"
#include "platform/linux/single_instance_lock.h"
#include "platform/linux/stderr_debug_output.h"
#include "platform/linux/steady_clock.h"
#include "platform/ports/platform.h"
#include "platform/ports/window_messages.h"
#include "platform/qt/qt_about_box.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_fonts.h"
#include "platform/qt/qt_icons.h"
#include "platform/qt/qt_popup_menu.h"
#include "platform/qt/qt_tooltips.h"
#include "platform/qt/qt_accessibility.h"
#include "platform/ports/accessibility.h"
#include "platform/qt/qt_tray_icon.h"
#include "platform/qt/notification_area.h"
#include "platform/qt/qt_window_host.h"
#include "platform/sim/machine_config.h"
#include "platform/sim/sim_backend.h"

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
    std::string failure() const override { return guard_.failure(); }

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

// Without a screen (the offscreen platform) there is no desktop tray: the
// simulated machine then gets a simulated one.
nelvo::TrayChoice resolveTray(nelvo::TrayChoice choice) {
    if (choice != nelvo::TrayChoice::Auto) return choice;
    const QString name = QGuiApplication::platformName();
    return name == "offscreen" || name == "minimal" ? nelvo::TrayChoice::Sim : nelvo::TrayChoice::Qt;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace nelvo;
    // Before any thread exists, so the session's signals reach only the bridge.
    SignalBridge::blockSignals();
    // Every folder's run-time state, before any thread; it outlives the
    // monitor thread, which ExitInstance joins.
    Program program;

    // One running copy per user, decided before anything is said or
    // written: a refused second copy must leave the settings (no repair, no
    // copy aside), the log and the machine's kept state as the running copy
    // has them, and say nothing. The lock lives in the user's config folder
    // (why there: single_instance_lock.h); start-up step 1 finds it held.
    SingleInstanceLock lock(userConfigFolder());
    CTamberApp app;
    if (!app.AcquireInstance(lock)) return app.exitCode();

    // Every relative path of the program resolves against its own folder.
    ExecutableFolder executableFolder;
    const std::filesystem::path folder = executableFolder.folder();
    std::error_code error;
    std::filesystem::current_path(folder, error);

    // What is wrong with it is said once the log can say it (below).
    // The program folder's machine.ini, then the files it names to override
    // single keys (an installed copy: /etc/nelvo, then the user's own).
    const std::vector<std::filesystem::path> machineFiles = machineConfigFiles(folder);
    std::ostringstream machineProblems;
    MachineConfig config = loadMachineConfig(machineFiles, machineProblems);

    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // The installed menu entry's name (nelvo.desktop): on Wayland the window's
    // app id, so compositors can match the window and find its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("nelvo"));
    // The dialog font at its pixel size, whatever the screen's resolution.
    QApplication::setFont(qtDialogFont());
    config.tray = resolveTray(config.tray);
    // The only argument looked at: started at login (the autostart entry),
    // the panel holding the notification area may come up after us.
    if (hasArgument(argc, argv, "--autostart") && !waitForNotificationArea(kAutostartTrayWaitSeconds)) {
        std::fprintf(stderr, "Nelvo: no notification area found; starting without it\n");
    }

    SteadyClock clock(config.clockRate);
    QtWindowHost window;
    window.setWindowIcon(loadNumberedIcon(folder / "icon", 128));
    // Before the settings are read: a termination signal ends the reading.
    SignalBridge signalBridge(window);
    RegistryFileStore registry(RegistryFileStore::defaultPath());
    StderrDebugOutput debugOutput;
    QtCanvas canvas;
    QtTrayIcon trayIcon(window, folder / "icon");
    QtPopupMenu popupMenu(folder / "icon");
    popupMenu.exportThrough(&trayIcon);
    QtTooltips tooltips(window);
    // The painted controls for screen readers, on every window create() makes.
    QtAccessibility accessible;
    accessible.setWidget(window.widget());
    QObject::connect(&window, &QtWindowHost::widgetCreated, [&accessible](QWidget* w) { accessible.setWidget(w); });
    QtAboutBox aboutBox(folder / "icon");
    // Each machine has its own power-scheme plug-in: the host's sets this
    // computer's power settings, the simulated machine's records its calls.
    DlLibraryLoader libraries(config.backend == Backend::Host ? "host" : "");

    Platform p;
    p.programFolder = &executableFolder;
    p.clock = &clock;
    p.registry = &registry;
    p.window = &window;
    p.debugOutput = &debugOutput;
    p.canvas = &canvas;
    p.trayIcon = &trayIcon;
    p.popupMenu = &popupMenu;
    p.tooltips = &tooltips;
    p.aboutBox = &aboutBox;
    p.accessibility = &accessible;
    p.libraries = &libraries;

    // The machine: simulated (driven through the control socket) or this computer.
    ControlServer controlServer;
    std::unique_ptr<SimBackend> sim;
    std::unique_ptr<HostBackend> host;
    std::function<void()> onAcquired;
    if (config.backend == Backend::Sim) {
        sim = makeSimBackend(config, clock, folder, p);
        addSimCommands(controlServer.commands(), *sim, p);
        // Only the running copy keeps the machine's state: a second copy
        // must not write over it.
        onAcquired = [&] {
            sim->machine.keepStateIn(machineStatePath(config, folder));
            controlServer.start(controlSocketPath(config, folder));
        };
    } else {
        host = makeHostBackend(p, clock, loadHostMapping(machineFiles, std::cerr));
        addHostCommands(controlServer.commands(), p);
        onAcquired = [&] {
            // What a run that ended without its exit left off comes back first.
            host->restoreSavedState();
            controlServer.start(controlSocketPath(config, folder));
        };
    }
    GuardThen guard(lock, onAcquired);
    p.singleInstance = &guard;
    setMachineCpuLevelCount(config.cpuLevelCount);
    setPlatform(&p);
    // In the log and, through the debug output, on standard error.
    WriteLog(u"machine.ini: %s", fromUtf8(describeMachineConfigFiles(machineFiles)));
    std::istringstream problems(machineProblems.str());
    for (std::string line; std::getline(problems, line);) WriteLog(u"machine.ini: %s", fromUtf8(line));

    if (host) {
        installDesktopModeCommands();
        host->startEvents(window, [&window](int mode) {
            window.postMessage({WM_COMMAND, static_cast<uintptr_t>(kDesktopModeCommandFirst + mode), 0});
        });
    }
    app.InitInstance();
    controlServer.stop();
    if (host) host->stopEvents();
    // The battery's registers move without a save of their own.
    if (sim) sim->machine.saveState();
    app.ExitInstance();
    setPlatform(nullptr);
    return app.exitCode();
}
