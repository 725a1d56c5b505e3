#pragma once
// The one reset of the program's process-wide state between tests.

namespace nelvo::test {

// Puts every module's process-wide state back to its start-up value: a new
// program object (the state of monitor/, devices/, modes/ and status/), then
// what lives outside it: the global record, the window model and the rest of
// ui/'s state, the menu-command and control handlers, the unsaved settings,
// the device rows and the monitor's pending lock and event queue. Not while a
// monitor thread runs.
void resetProgramState();

}  // namespace nelvo::test
