/*
 * Turns a command line into a load for the simulated processors; the handler keeps a pointer, so
 * `load` must outlive the command.
 */
#include "control/load_commands.h"

#include <string>

#include "control/command_args.h"
#include "control/command_registry.h"
#include "platform/sim/sim_load.h"

namespace nelvo {

void addLoadCommands(CommandRegistry& commands, SimLoad& load) {
    SimLoad* l = &load;
    commands.add("cpu", [l](const CommandArgs& args) {
        // A wrong number of arguments becomes nullopt as well, so it shares the error below.
        auto percent = args.size() == 1 ? parseCommandNumber(args[0], 100) : std::nullopt;
        if (!percent) return CommandResult::fail("cpu: PERCENT must be 0..100");
        l->setLoad(static_cast<int>(*percent));
        return CommandResult::ok({"cpu: the load is " + std::to_string(*percent) + "%"});
    }, "PERCENT");
}

}  // namespace nelvo
