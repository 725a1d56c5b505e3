/*
 * Keeps one process-wide table of handlers by command number and consults it only while the
 * command gate is open, so false can also mean the program is ending.
 */
#include "base/command_handlers.h"

#include "base/command_gate.h"
#include "base/handler_registry.h"

namespace nelvo {

namespace {
HandlerRegistry& commandHandlers() {
    static HandlerRegistry registry;
    return registry;
}
}  // namespace

void setCommandHandler(int command, CommandHandlerFn handler) { commandHandlers().set(command, std::move(handler)); }

bool runCommandHandler(int command) { return takingCommands() && commandHandlers().run(command); }

void clearCommandHandlers() { commandHandlers().clear(); }

}  // namespace nelvo
