#pragma once

namespace nelvo {

class CommandRegistry;
class SimMachine;
class SimProcesses;

// The control commands of what the monitoring watches on the simulated
// machine: its running programs and the battery figures the charging-time
// estimate reads.
//
//   process start NAME        starts a process of program file NAME
//   process stop NAME         ends the latest process of NAME
//   process fail on|off       makes the process list unreadable, or readable again
//   battery current N         the charging current, 0..65535 controller units
//   battery remaining N       the remaining capacity, 0..65535 controller units
//
// The battery figures are the embedded controller's words that the program
// reads (and the battery device reports, see SimBatteryDevices).
void addMonitorCommands(CommandRegistry& commands, SimProcesses& processes, SimMachine& machine);

}  // namespace nelvo
