#pragma once
// Menu commands (WM_COMMAND from the tray menus) and the features that handle
// them: each feature registers its commands; the dialog dispatches.
#include "base/handler_registry.h"

namespace nelvo {

using CommandHandlerFn = IntHandler;

// Registers (or, with an empty handler, removes) the handler of one command.
void setCommandHandler(int command, CommandHandlerFn handler);
// Runs the command's handler; false when none is registered.
bool runCommandHandler(int command);
void clearCommandHandlers();

}  // namespace nelvo
