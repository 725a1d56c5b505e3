#pragma once
// The adapters of the real computer, assembled in one place. No vendor
// hardware-access library exists here, so the program ends at start-up.
#include <memory>

#include "platform/linux/locale_system_info.h"
#include "platform/linux/proc_process_list.h"
#include "platform/linux/proc_stat_processor_times.h"
#include "platform/linux/sysfs_battery_devices.h"
#include "platform/linux/unavailable_vesk_backend.h"
#include "platform/linux/xdg_open_shell.h"

namespace nelvo {

struct Platform;

struct HostBackend {
    LocaleSystemInfo systemInfo;
    UnavailableVeskBackend vesk;
    ProcStatProcessorTimes processorTimes;
    ProcProcessList processList;
    SysfsBatteryDevices batteryDevices;
    XdgOpenShell shell;
};

// Points the platform's machine ports at the host's adapters.
std::unique_ptr<HostBackend> makeHostBackend(Platform& platform);

}  // namespace nelvo
