/*
 * Fills one registry with the whole command set by handing it to each group's function in turn,
 * together with the parts of the simulated machine that the group works on. Groups keep addresses
 * of these parts, so the backend and the platform must live as long as the registry is used.
 */
#include "control/sim_commands.h"

#include "control/command_names.h"
#include "control/command_registry.h"
#include "control/display_commands.h"
#include "control/load_commands.h"
#include "control/machine_commands.h"
#include "control/monitor_commands.h"
#include "control/power_event_commands.h"
#include "control/rusage_commands.h"
#include "control/session_commands.h"
#include "control/shell_commands.h"
#include "control/status_commands.h"
#include "control/tray_commands.h"
#include "control/ui_commands.h"
#include "platform/sim/sim_backend.h"

namespace nelvo {

void addSimCommands(CommandRegistry& commands, SimBackend& backend, Platform& platform) {
    addMachineCommands(commands, backend.machine, platform);
    addSessionCommands(commands, platform);
    addLoadCommands(commands, backend.load);
    addMonitorCommands(commands, backend.processes, backend.machine);
    addUiCommands(commands, platform);
    // A null menu tells the tray commands that the menus are not simulated; "tray dismiss" is then
    // refused.
    addTrayCommands(commands, platform, backend.simulatedTray ? &backend.popupMenu : nullptr);
    addPowerEventCommands(commands, platform);
    addStatusCommands(commands, backend.machine, platform);
    addDisplayCommands(commands, backend.display);
    addShellCommands(commands, backend.shell);
    addRusageCommands(commands);
    // Adds the help lines on named numbers. The strings belong to this loop's list, so they are
    // moved out and not copied.
    for (std::string& line : namedNumbersHelp()) commands.addHelpNote(std::move(line));
}

}  // namespace nelvo
