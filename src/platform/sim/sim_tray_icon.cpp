/*
 * Keeps the icon's last data under one mutex, so state() returns a consistent copy. add() records
 * the icon even when it returns false for want of a notification area, and remove() clears just
 * the added mark.
 */
#include "platform/sim/sim_tray_icon.h"

namespace nelvo {

bool SimTrayIcon::add(int iconNumber, std::u16string_view tooltip, uint32_t callbackMessage) {
    std::lock_guard lock(mutex_);
    state_ = {true, iconNumber, callbackMessage, std::u16string(tooltip)};
    return areaExists_;
}

void SimTrayIcon::modifyTooltip(std::u16string_view tooltip) {
    std::lock_guard lock(mutex_);
    // Without an added icon the new text is dropped.
    if (state_.added) state_.tooltip = tooltip;
}

void SimTrayIcon::remove() {
    std::lock_guard lock(mutex_);
    state_.added = false;
}

SimTrayIcon::State SimTrayIcon::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

}  // namespace nelvo
