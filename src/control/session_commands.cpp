/*
 * Asks the program to end by posting a message to its main window, either a close or the end of
 * the session. The reply confirms the request; the ending itself happens later on the window's
 * thread.
 */
#include "control/session_commands.h"

#include <string>

#include "control/command_registry.h"
#include "platform/ports/platform.h"
#include "platform/ports/window_host.h"
#include "platform/ports/window_messages.h"

namespace nelvo {

void addSessionCommands(CommandRegistry& commands, Platform& platform) {
    Platform* p = &platform;
    auto postToWindow = [p](const char* name, WindowMessage msg) {
        return [p, name, msg](const CommandArgs& args) {
            if (!args.empty()) return CommandResult::fail(std::string(name) + ": expected no arguments");
            if (!p->window->exists()) return CommandResult::fail(std::string(name) + ": there is no window");
            p->window->postMessage(msg);
            return CommandResult::ok({std::string(name) + ": Nelvo is asked to end"});
        };
    };
    commands.add("quit", postToWindow("quit", {WM_CLOSE, 0, 0}));
    // The 1 is wParam, which tells the window that the session really is ending; 0 would mean that
    // the ending was called off.
    commands.add("end-session", postToWindow("end-session", {WM_ENDSESSION, 1, 0}));
}

}  // namespace nelvo
