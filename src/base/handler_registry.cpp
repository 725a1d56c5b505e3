#include "base/handler_registry.h"

namespace nelvo {

void HandlerRegistry::set(int key, IntHandler handler) {
    std::lock_guard lock(mutex_);
    if (handler) handlers_[key] = std::move(handler);
    else handlers_.erase(key);
}

bool HandlerRegistry::run(int key) const {
    IntHandler handler;
    {
        std::lock_guard lock(mutex_);
        auto it = handlers_.find(key);
        if (it == handlers_.end()) return false;
        handler = it->second;
    }
    // Outside the lock: a handler may register or run other handlers.
    handler(key);
    return true;
}

void HandlerRegistry::clear() {
    std::lock_guard lock(mutex_);
    handlers_.clear();
}

}  // namespace nelvo
