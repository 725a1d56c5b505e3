/*
 * Turns four command names into power broadcast messages for the main window. One factory builds
 * the handlers, which differ in name and event code. The message is posted, so the reply says that
 * it was sent and not that the window has handled it.
 */
#include "control/power_event_commands.h"

#include <string>

#include "control/command_registry.h"
#include "modes/profiles.h"
#include "platform/ports/platform.h"
#include "platform/ports/window_host.h"
#include "platform/ports/window_messages.h"

namespace nelvo {

void addPowerEventCommands(CommandRegistry& commands, Platform& platform) {
    Platform* p = &platform;
    auto broadcast = [p](std::string name, uintptr_t event) {
        return [p, name, event](const CommandArgs& args) {
            if (!args.empty()) return CommandResult::fail(name + ": expected no arguments");
            // Checked when the command runs, since the window may not exist yet when the commands
            // are added.
            if (!p->window->exists()) return CommandResult::fail(name + ": there is no window");
            p->window->postMessage({WM_POWERBROADCAST, event, 0});
            return CommandResult::ok({name + ": the power event was sent"});
        };
    };
    commands.add("suspend", broadcast("suspend", kPowerSuspend));
    commands.add("resume", broadcast("resume", kPowerResumeSuspend));
    commands.add("standby-resume", broadcast("standby-resume", kPowerResumeStandby));
    commands.add("power-status-change", broadcast("power-status-change", kPowerStatusChange));
}

}  // namespace nelvo
