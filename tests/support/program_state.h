#pragma once
// The one reset of the program's process-wide state between tests.

namespace nelvo::test {

// Puts every module's process-wide state back to its start-up value: the
// global record, the window model, the menu-command and control handlers,
// each feature's counters, tables and caches, the tick's services, the
// monitor's pending lock and event queue and the DVD player flag. Not while
// a monitor thread runs.
void resetProgramState();

}  // namespace nelvo::test
