/*
 * Turns up to three idleness sources into one tick of the last input: they are asked in a fixed
 * order and the first that answers wins. A null pointer means that source is skipped, and known()
 * walks the same order to tell whether one can be used.
 */
#include "platform/linux/host_input_idle.h"

#include <optional>

#include "base/write_log.h"
#include "platform/linux/desktop_idle_monitor.h"
#include "platform/linux/wayland_session.h"
#include "platform/linux/xss_input_idle.h"
#include "platform/ports/clock.h"

namespace nelvo {

HostInputIdle::HostInputIdle(Clock& clock, XssInputIdle* x11, DesktopIdleMonitor* desktop, bool wayland,
                             WaylandSession* compositor)
    : clock_(clock), x11_(x11), desktop_(desktop), wayland_(wayland), compositor_(compositor) {}

uint32_t HostInputIdle::lastInputTick() {
    const uint32_t now = clock_.tickCount();
    if (!wayland_ && x11_ && x11_->available()) return x11_->lastInputTick();
    if (compositor_) {
        if (const std::optional<uint32_t> last = compositor_->lastInputTick()) return *last;
    }
    if (desktop_) {
        // The monitor tells a duration, so subtracting gives the tick. Unsigned wraparound is
        // wanted here: now 100 and idle 300 give 4294967096, and now minus that is 300 again.
        if (const std::optional<uint64_t> idle = desktop_->idleMs()) return now - static_cast<uint32_t>(*idle);
    }
    if (!reported_.exchange(true)) {
        WriteLog(u"Host: keyboard idleness unsupported: neither the X screen saver, the compositor's idle protocol nor the "
                 u"desktop's idle monitor answers; the idle panel cut-off stays off");
    }
    return now;
}

bool HostInputIdle::known() {
    if (!wayland_ && x11_ && x11_->available()) return true;
    if (compositor_ && compositor_->lastInputTick()) return true;
    return desktop_ && desktop_->available();
}

}  // namespace nelvo
