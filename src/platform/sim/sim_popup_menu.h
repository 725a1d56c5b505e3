#pragma once
// The simulated desktop's popup menus: a menu stays open, with the window's
// messages running in a nested loop, until nelvo-sim chooses one of its items
// or dismisses it (or the program ends, which dismisses it). One menu is open
// at a time; asking for another meanwhile gives 0 at once.
#include <mutex>
#include <optional>
#include <vector>

#include "platform/ports/popup_menu.h"

namespace nelvo {

// The nested loop runs on the platform's window host.
class SimPopupMenu : public PopupMenu {
public:
    uint32_t track(const std::vector<MenuItem>& items, MenuAlign align) override;

    // Window thread: chooses the open menu's item with `command`; false when
    // no menu is open or it has no such choosable item.
    bool choose(uint32_t command);
    // Window thread: closes the open menu without a choice; false without one.
    bool dismiss();
    // From any thread: whether a menu is open for choosing.
    bool open() const;
    // From any thread: whether a track() has not yet returned (a chosen
    // command reaches the window once it has).
    bool tracking() const;

private:
    bool finish(uint32_t command);

    mutable std::mutex mutex_;
    bool open_ = false;
    int tracking_ = 0;  // 1 while track() runs
    std::vector<MenuItem> items_;
    uint32_t choice_ = 0;
};

}  // namespace nelvo
