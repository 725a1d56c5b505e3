#include "control/host_commands.h"

#include "control/command_names.h"
#include "control/command_registry.h"
#include "control/session_commands.h"
#include "control/tray_commands.h"
#include "control/ui_commands.h"

namespace nelvo {

void addHostCommands(CommandRegistry& commands, Platform& platform) {
    addUiCommands(commands, platform);
    // The desktop's own tray: no simulated menu to drive.
    addTrayCommands(commands, platform, nullptr);
    addSessionCommands(commands, platform);
    commands.setUnknownCommandHint(
        ": Nelvo runs on this computer (backend=host), where only the window (ui ...), tray (tray ...), "
        "quit and end-session commands are taken; the simulated machine's commands need backend=sim");
    for (std::string& line : namedNumbersHelp()) commands.addHelpNote(std::move(line));
}

}  // namespace nelvo
