/*
 * Answers idle questions by asking the X server afresh under mutex_, through queryIdleMs().
 * lastInputTick() also stores the tick it works out, to fall back on when a later query fails.
 */
#include "platform/linux/xss_input_idle.h"

#include "platform/linux/screen_saver_idle.h"

namespace nelvo {

XssInputIdle::XssInputIdle(Clock& clock) : clock_(clock), lastInputTick_(clock.tickCount()) {}

std::optional<uint32_t> XssInputIdle::queryIdleMs() {
    _XDisplay* display = connection_.display();
    if (!display) return std::nullopt;
    auto idle = serverIdleMs(display);
    // Tested after the query, since the connection can break during it.
    if (!idle || connection_.lost()) return std::nullopt;
    return idleWithoutOwnResets(*idle);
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
