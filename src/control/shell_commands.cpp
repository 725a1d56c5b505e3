/*
 * Offers the simulated shell's record of calls as a command that reads the record when it runs and
 * replies with its lines.
 */
#include "control/shell_commands.h"

#include "control/command_registry.h"
#include "platform/sim/sim_shell.h"

namespace nelvo {

void addShellCommands(CommandRegistry& commands, SimShell& shell) {
    SimShell* s = &shell;
    commands.add("shell calls", [s](const CommandArgs& args) {
        if (!args.empty()) return CommandResult::fail("shell calls: takes no arguments");
        return CommandResult::ok(s->calls().lines());
    });
}

}  // namespace nelvo
