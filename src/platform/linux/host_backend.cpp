#include "platform/linux/host_backend.h"

#include "platform/ports/platform.h"

namespace nelvo {

std::unique_ptr<HostBackend> makeHostBackend(Platform& p) {
    auto backend = std::make_unique<HostBackend>();
    p.systemInfo = &backend->systemInfo;
    p.vesk = &backend->vesk;
    p.processorTimes = &backend->processorTimes;
    p.processList = &backend->processList;
    p.batteryDevices = &backend->batteryDevices;
    p.shell = &backend->shell;
    return backend;
}

}  // namespace nelvo
