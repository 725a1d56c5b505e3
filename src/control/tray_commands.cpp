#include "control/tray_commands.h"

#include <optional>
#include <string>

#include "base/global_state.h"
#include "control/command_names.h"
#include "control/command_registry.h"
#include "platform/ports/platform.h"
#include "platform/ports/window_host.h"
#include "ui/main_dialog_procedure.h"

namespace nelvo {

void addTrayCommands(CommandRegistry& commands, Platform& platform) {
    Platform* p = &platform;
    commands.add("tray choose", [p](const CommandArgs& args) {
        if (args.size() != 1)
            return CommandResult::fail("tray choose: expected COMMAND, a tray menu command's name or number");
        if (!p->window) return CommandResult::fail("tray choose: the program has no window");
        // The menu, and so a name's number, depends on the edition, which the
        // window's thread knows once start-up has read the series.
        std::optional<int> command;
        std::string why;
        bool ran = p->window->invokeAndWait([&] {
            command = trayCommandByNameOrNumber(args[0], globalState.SimpleSeries != 0, why);
            if (command) sendToMainDialog({WM_COMMAND, static_cast<uintptr_t>(*command), 0});
        });
        if (!ran) return CommandResult::fail("tray choose: the program is ending");
        if (!command) return CommandResult::fail("tray choose: " + why);
        return CommandResult::ok({"tray choose: " + describeTrayCommand(*command) + " chosen"});
    }, "COMMAND");
}

}  // namespace nelvo
