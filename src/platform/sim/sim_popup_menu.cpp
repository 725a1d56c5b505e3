/*
 * Runs a popup menu as a blocking call. track() publishes the items and enters the window's modal
 * loop; choose() or dismiss(), called while that loop runs, stores the result and ends it. track()
 * then picks the result up and returns it, with 0 meaning no choice.
 */
#include "platform/sim/sim_popup_menu.h"

#include <algorithm>

#include "platform/ports/platform.h"
#include "platform/ports/window_host.h"

namespace nelvo {

uint32_t SimPopupMenu::track(const std::vector<MenuItem>& items, MenuAlign /*align*/) {
    WindowHost* window = platform().window;
    if (items.empty() || !window->exists()) return 0;
    {
        std::lock_guard lock(mutex_);
        // One menu at a time: a click elsewhere first closes the open one.
        if (tracking_ > 0) return 0;
        open_ = true;
        items_ = items;
        choice_ = 0;
        ++tracking_;
    }
    // The lock is not held while the loop runs, because choose() and dismiss() need it.
    window->runModalLoop();
    std::lock_guard lock(mutex_);
    --tracking_;
    open_ = false;
    const uint32_t chosen = choice_;
    choice_ = 0;
    return chosen;
}

bool SimPopupMenu::choose(uint32_t command) {
    {
        std::lock_guard lock(mutex_);
        const bool choosable = std::any_of(items_.begin(), items_.end(), [command](const MenuItem& item) {
            return !item.separator && !item.grayed && item.command == command;
        });
        // Command 0 is refused because track() returns 0 for no choice.
        if (!open_ || command == 0 || !choosable) return false;
    }
    return finish(command);
}

bool SimPopupMenu::dismiss() {
    {
        std::lock_guard lock(mutex_);
        if (!open_) return false;
    }
    return finish(0);
}

bool SimPopupMenu::finish(uint32_t command) {
    {
        std::lock_guard lock(mutex_);
        choice_ = command;
        // Cleared before track() resumes, so a second choice in the meantime is refused.
        open_ = false;
    }
    platform().window->endModalLoop();
    return true;
}

bool SimPopupMenu::open() const {
    std::lock_guard lock(mutex_);
    return open_;
}

bool SimPopupMenu::tracking() const {
    std::lock_guard lock(mutex_);
    return tracking_ > 0;
}

}  // namespace nelvo
