#pragma once
// The adapters of this computer, assembled in one place: the machine's own
// battery, load, processes, input idleness and power events, and the device
// options and power settings mapped onto what Linux offers (host_machine.h).
#include <functional>
#include <memory>

#include "platform/linux/bluez_client.h"
#include "platform/linux/dbus_connection.h"
#include "platform/linux/desktop_idle_monitor.h"
#include "platform/linux/host_deferred_calls.h"
#include "platform/linux/host_input_idle.h"
#include "platform/linux/host_machine.h"
#include "platform/linux/host_mapping.h"
#include "platform/linux/host_power.h"
#include "platform/linux/host_worker.h"
#include "platform/linux/linux_host_devices.h"
#include "platform/linux/locale_system_info.h"
#include "platform/linux/logind_client.h"
#include "platform/linux/network_manager_client.h"
#include "platform/linux/power_profiles_client.h"
#include "platform/linux/proc_process_list.h"
#include "platform/linux/proc_stat_processor_times.h"
#include "platform/linux/screen_saver_client.h"
#include "platform/linux/sysfs_backlight.h"
#include "platform/linux/sysfs_battery_devices.h"
#include "platform/linux/sysfs_power_status.h"
#include "platform/linux/udev_monitor.h"
#include "platform/linux/upower_client.h"
#include "platform/linux/wayland_session.h"
#include "platform/linux/x11_display_power.h"
#include "platform/linux/xdg_open_shell.h"
#include "platform/linux/xss_input_idle.h"

namespace nelvo {

class Clock;
class WindowHost;
struct Platform;

struct HostBackend {
    HostBackend(Clock& clock, const HostMapping& mapping);
    ~HostBackend();

    // Starts the power events: broadcasts go to `window`, a profile the user
    // picks on the desktop to `desktopChoseMode` (0..2).
    void startEvents(WindowHost& window, std::function<void(int mode)> desktopChoseMode);
    // Puts back what an earlier run left switched off (the state file), on
    // the worker, ahead of every later switch. Only the one running copy
    // may: it holds the single-instance lock.
    void restoreSavedState();
    // Waits for the device and power calls still queued (at most about two
    // seconds: what is left then comes back at the next start), then stops
    // the power events.
    void stopEvents();

    HostMapping mapping;
    LocaleSystemInfo systemInfo;
    ProcStatProcessorTimes processorTimes;
    ProcProcessList processList;
    SysfsBatteryDevices batteryDevices;
    SysfsPowerStatus powerStatus;
    SysfsBacklight backlight;
    XdgOpenShell shell;
    std::unique_ptr<DbusConnection> systemBus;
    std::unique_ptr<LogindClient> logind;
    std::unique_ptr<UPowerClient> upower;
    std::unique_ptr<PowerProfilesClient> profiles;
    std::unique_ptr<NetworkManagerClient> network;
    std::unique_ptr<BluezClient> bluetooth;
    std::unique_ptr<DbusConnection> sessionBus;
    std::unique_ptr<DesktopIdleMonitor> desktopIdle;
    std::unique_ptr<ScreenSaverClient> screenSaver;
    XssInputIdle sessionIdle;
    // Our own connection to the Wayland compositor; null outside a Wayland session.
    std::unique_ptr<WaylandSession> wayland;
    X11DisplayPower display;
    HostInputIdle input;
    LinuxHostDevices devices;
    UdevMonitor deviceEvents;
    HostPower power;
    // The window's calls that change something run here, in order.
    HostWorker worker;
    HostAnswers answers;
    DeferredHostDevices deferredDevices;
    DeferredPowerActions deferredPower;
    HostMachine machine;
};

// Builds this computer's adapters and points the platform's machine ports at
// them. The clock, registry, window and the other ports that do not depend on
// the machine stay the caller's. Logs once what the session offers.
std::unique_ptr<HostBackend> makeHostBackend(Platform& platform, Clock& clock, const HostMapping& mapping);

}  // namespace nelvo
