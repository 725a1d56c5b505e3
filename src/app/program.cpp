#include "app/program.h"

namespace nelvo {

Program::Program() {
    attachDevicesState(&devices_);
    attachMonitorState(&monitor_);
    attachModesState(&modes_);
    attachStatusState(&status_);
}

Program::~Program() {
    attachStatusState(nullptr);
    attachModesState(nullptr);
    attachMonitorState(nullptr);
    attachDevicesState(nullptr);
}

}  // namespace nelvo
