#include "ui/control_handlers.h"

#include <map>
#include <mutex>

namespace nelvo {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<int, ControlHandler> handlers;
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

void setControlHandler(int control, ControlHandler handler) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (handler) r.handlers[control] = std::move(handler);
    else r.handlers.erase(control);
}

bool notifyControlHandler(int control) {
    ControlHandler handler;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        auto it = r.handlers.find(control);
        if (it == r.handlers.end()) return false;
        handler = it->second;
    }
    handler(control);
    return true;
}

void clearControlHandlers() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.handlers.clear();
}

}  // namespace nelvo
