#pragma once
// The program object: owns the run-time state of every logic folder and
// attaches each folder's part while it lives, so each folder reaches its own
// state through its accessor (monitorState(), ...). Built at the start of
// main before any thread, destroyed after the monitor thread has been joined;
// only one lives at a time. A test gets a fresh program by destroying it and
// building a new one (resetProgramState).
#include "config/config_state.h"
#include "devices/devices_state.h"
#include "modes/modes_state.h"
#include "monitor/monitor_state.h"
#include "status/status_state.h"
#include "ui/ui_state.h"

namespace nelvo {

class Program {
public:
    Program();
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

private:
    ConfigState config_;
    UiState ui_;
    DevicesState devices_;
    MonitorState monitor_;
    ModesState modes_;
    StatusState status_;
};

}  // namespace nelvo
