#pragma once

namespace nelvo {

class CommandRegistry;
class SimDisplayPower;

// The control command of the simulated display:
//
//   display calls    the requests the program made of the display, one per
//                    line, oldest first ("SetThreadExecutionState 2",
//                    "MonitorPower -1", "MonitorPower 2")
void addDisplayCommands(CommandRegistry& commands, SimDisplayPower& display);

}  // namespace nelvo
