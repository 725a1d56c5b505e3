#pragma once

namespace nelvo {

class CommandRegistry;
struct Platform;

// The command-line control of Nelvo running on this computer: the window
// ("ui ..."), the tray ("tray ..."), "quit" and "end-session". The simulated
// machine's commands are not there, and asking for one says why.
void addHostCommands(CommandRegistry& commands, Platform& platform);

}  // namespace nelvo
