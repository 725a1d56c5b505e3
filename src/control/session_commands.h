#pragma once

namespace nelvo {

class CommandRegistry;
struct Platform;

// "quit" (the window closed: Nelvo ends as from its Exit) and "end-session"
// (the desktop session ends), on every machine.
void addSessionCommands(CommandRegistry& commands, Platform& platform);

}  // namespace nelvo
