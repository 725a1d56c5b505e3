#pragma once
// The one reset of the program's process-wide state between tests.

namespace nelvo::test {

// Puts every module's process-wide state back to its start-up value: a new
// program object (the state of config/, ui/, devices/, monitor/, modes/ and
// status/), then what lives outside it: the global record, the menu-command
// handlers, the command gate, the termination request, the exit wait budget,
// the monitor's pending lock and event queue. Not while a monitor thread runs.
void resetProgramState();

// Puts the global record shared with the plug-in back to its load-time
// contents (its presets), and the system's version verdict to "not 6.2".
void resetGlobalState();

// Puts the window's controls back to the resource's state (the rest of the
// program as it is), for a test that runs a step twice.
void resetWindowControls();

// Puts every device feature's record back to its start (ticks and applied
// states 0, the stored choices the series script's state codes), for a test
// that switches the devices again.
void resetDeviceRecords();

}  // namespace nelvo::test
