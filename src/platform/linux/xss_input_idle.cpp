#include "platform/linux/xss_input_idle.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include "platform/linux/screen_saver_resets.h"

namespace nelvo {

XssInputIdle::XssInputIdle(Clock& clock) : clock_(clock), lastInputTick_(clock.tickCount()) {}

std::optional<uint32_t> XssInputIdle::queryIdleMs() {
    Display* display = connection_.display();
    if (!display) return std::nullopt;
    if (display != checkedDisplay_) {
        int eventBase = 0, errorBase = 0;
        extension_ = XScreenSaverQueryExtension(display, &eventBase, &errorBase);
        checkedDisplay_ = display;
    }
    if (!extension_) return std::nullopt;
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (!info) return std::nullopt;
    std::optional<uint32_t> idle;
    if (XScreenSaverQueryInfo(display, DefaultRootWindow(display), info) && !connection_.lost()) {
        idle = idleWithoutOwnResets(static_cast<uint32_t>(info->idle));
    }
    XFree(info);
    return idle;
}

bool XssInputIdle::available() {
    std::lock_guard lock(mutex_);
    return queryIdleMs().has_value();
}

std::optional<uint32_t> XssInputIdle::idleMs() {
    std::lock_guard lock(mutex_);
    return queryIdleMs();
}

uint32_t XssInputIdle::lastInputTick() {
    std::lock_guard lock(mutex_);
    if (auto idle = queryIdleMs()) lastInputTick_ = clock_.tickCount() - *idle;  // wraps like the tick count
    return lastInputTick_;
}

}  // namespace nelvo
