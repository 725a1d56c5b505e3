#include "control/host_commands.h"

#include "control/command_names.h"
#include "control/command_registry.h"
#include "control/rusage_commands.h"
#include "control/session_commands.h"
#include "control/tray_commands.h"
#include "control/ui_commands.h"

namespace nelvo {

void addHostCommands(CommandRegistry& commands, Platform& platform) {
    addUiCommands(commands, platform);
    // The desktop's own tray: no simulated menu to drive.
    addTrayCommands(commands, platform, nullptr);
    addSessionCommands(commands, platform);
    // The process's own counters, for the idle cost on the host (bench/host_idle.sh).
    addRusageCommands(commands);
    commands.setUnknownCommandHint(
        ": Nelvo runs on this computer (backend=host), where only the window (ui ...), tray (tray ...), "
        "quit, end-session and rusage commands are taken; the simulated machine's commands need backend=sim");
    for (std::string& line : namedNumbersHelp()) commands.addHelpNote(std::move(line));
}

}  // namespace nelvo
