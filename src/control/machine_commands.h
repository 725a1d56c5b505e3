#pragma once

namespace nelvo {

class CommandRegistry;
class SimMachine;
struct Platform;

// The control commands of the simulated machine itself: the mains line and
// the battery, the embedded controller, hardware events, keyboard input, the
// recorded WMI and plug-in calls, and asking the program to end:
//
//   ac online|offline|unknown        battery present|absent
//   battery percent N|unknown        battery charging on|off
//   battery lifetime SECONDS|unknown input
//   ec read REG [byte|word]          ec write REG VALUE [byte|word]
//   ec writes                        event WPARAM
//   wmi calls                        plugin calls
//   quit                             end-session
//
// `platform` is read when a command runs (its window and plug-in history may
// be set after the commands are added).
void addMachineCommands(CommandRegistry& commands, SimMachine& machine, Platform& platform);

}  // namespace nelvo
