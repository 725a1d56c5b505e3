#pragma once
// Every nelvo-sim command of the simulated machine and of the program, in one
// registry: what `help` lists.

namespace nelvo {

class CommandRegistry;
struct Platform;
struct SimBackend;

// `platform` is read when a command runs (its window may be set later).
void addSimCommands(CommandRegistry& commands, SimBackend& backend, Platform& platform);

}  // namespace nelvo
