#pragma once

namespace nelvo {

class CommandRegistry;
class SimMachine;
struct Platform;

// The nelvo-sim commands of the status display:
//
//   brightness-key LEVEL   a brightness key press: the BrightnessPort register's
//                          low three bits become LEVEL (0..7) and the hardware
//                          raises its brightness event (0x01010000)
//
// The register number is the program's BrightnessPort option, read on the
// window's thread when the command runs.
void addStatusCommands(CommandRegistry& commands, SimMachine& machine, Platform& platform);

}  // namespace nelvo
