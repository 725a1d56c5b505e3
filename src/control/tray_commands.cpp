#include "control/tray_commands.h"

#include <charconv>

#include "control/command_registry.h"
#include "platform/ports/platform.h"
#include "platform/ports/window_host.h"
#include "ui/main_dialog_procedure.h"

namespace nelvo {

void addTrayCommands(CommandRegistry& commands, Platform& platform) {
    Platform* p = &platform;
    commands.add("tray choose", [p](const CommandArgs& args) {
        int command = 0;
        bool parsed = args.size() == 1 &&
                      std::from_chars(args[0].data(), args[0].data() + args[0].size(), command).ec ==
                          std::errc{} &&
                      command > 0 && command <= 0xFFFF;
        if (!parsed) return CommandResult::fail("tray choose: expected COMMAND, a menu command number");
        if (!p->window) return CommandResult::fail("tray choose: the program has no window");
        bool ran = p->window->invokeAndWait(
            [command] { sendToMainDialog({WM_COMMAND, static_cast<uintptr_t>(command), 0}); });
        if (!ran) return CommandResult::fail("tray choose: the program is ending");
        return CommandResult::ok();
    }, "COMMAND");
}

}  // namespace nelvo
