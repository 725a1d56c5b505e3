#pragma once

namespace nelvo {

class CommandRegistry;
class SimShell;

// The control command of the simulated desktop's document opener:
//
//   shell calls    the documents the program asked to open, one per line,
//                  oldest first ("open Nelvo User Manual.pdf")
void addShellCommands(CommandRegistry& commands, SimShell& shell);

}  // namespace nelvo
