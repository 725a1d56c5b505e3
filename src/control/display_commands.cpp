/*
 * Lets a command line read back the calls recorded by the simulated display; the handler keeps a
 * pointer, so `display` must outlive the command.
 */
#include "control/display_commands.h"

#include "control/command_registry.h"
#include "platform/sim/sim_display_power.h"

namespace nelvo {

void addDisplayCommands(CommandRegistry& commands, SimDisplayPower& display) {
    SimDisplayPower* d = &display;
    commands.add("display calls", [d](const CommandArgs& args) {
        if (!args.empty()) return CommandResult::fail("display calls: takes no arguments");
        return CommandResult::ok(d->calls().lines());
    });
}

}  // namespace nelvo
