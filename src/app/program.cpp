/*
 * Hands each state member's address to its folder once the members are built, and detaches them in
 * reverse order before they are destroyed.
 */
#include "app/program.h"

namespace nelvo {

Program::Program() {
    attachConfigState(&config_);
    attachUiState(&ui_);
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
    attachUiState(nullptr);
    attachConfigState(nullptr);
}

}  // namespace nelvo
