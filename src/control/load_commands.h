#pragma once

namespace nelvo {

class CommandRegistry;
class SimLoad;

// The control command of the simulated processors:
//
//   cpu PERCENT      the load every processor carries from now on (0..100)
void addLoadCommands(CommandRegistry& commands, SimLoad& load);

}  // namespace nelvo
