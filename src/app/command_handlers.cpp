/*
 * Keeps one callable per command number in a mutex-guarded table; registering an empty one removes
 * the entry, and running a number that has none returns false.
 */
#include "app/command_handlers.h"

#include <map>
#include <mutex>

namespace nelvo {

namespace {
std::mutex handlersMutex;
std::map<int, CommandHandlerFn>& handlers() {
    static std::map<int, CommandHandlerFn> table;
    return table;
}
}  // namespace

void setCommandHandler(int command, CommandHandlerFn handler) {
    std::lock_guard lock(handlersMutex);
    if (handler) handlers()[command] = std::move(handler);
    else handlers().erase(command);
}

bool runCommandHandler(int command) {
    CommandHandlerFn handler;
    {
        std::lock_guard lock(handlersMutex);
        auto it = handlers().find(command);
        if (it == handlers().end()) return false;
        // Copied, not referenced: once the lock is released, the handler may replace or erase its
        // own entry while it is still running.
        handler = it->second;
    }
    // Outside the lock: a handler may register or run other commands.
    handler(command);
    return true;
}

void clearCommandHandlers() {
    std::lock_guard lock(handlersMutex);
    handlers().clear();
}

}  // namespace nelvo
