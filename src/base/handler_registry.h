#pragma once
// Handlers by number: the menu commands of the tray and the clicks on the main
// window's controls each keep one table of these.
#include <functional>
#include <map>
#include <mutex>

namespace nelvo {

using IntHandler = std::function<void(int key)>;

// Thread-safe. A handler runs outside the lock, so it may set or run others.
class HandlerRegistry {
public:
    // Registers (or, with an empty handler, removes) the handler of `key`.
    void set(int key, IntHandler handler);
    // Runs the handler of `key` with `key`; false when none is registered.
    bool run(int key) const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::map<int, IntHandler> handlers_;
};

}  // namespace nelvo
