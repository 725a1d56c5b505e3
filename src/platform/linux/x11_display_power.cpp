/*
 * Works the monitor over one X connection. The public methods lock mutex_ first, as dpmsDisplay()
 * and the connection have no lock of their own, and give up when no display comes back. Keeping or
 * switching the monitor on resets the screen saver between two idle readings, which are noted so
 * that idle time can later be told without that reset.
 */
#include "platform/linux/x11_display_power.h"

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

#include <algorithm>
#include <initializer_list>

#include "platform/linux/screen_saver_idle.h"

namespace nelvo {

namespace {

constexpr uint32_t kMaxTimeoutSeconds = 65535;

// The idle time without our own resets, read before anything that may count as input.
std::optional<uint32_t> userIdleMs(Display* display) {
    auto idle = serverIdleMs(display);
    if (idle) idle = idleWithoutOwnResets(*idle);
    return idle;
}

// Resets the screen-saver timer, and notes it for the idle time readers with
// the server's idle time right after it.
void resetScreenSaver(Display* display, X11Connection& connection, std::optional<uint32_t> idleBefore) {
    XResetScreenSaver(display);
    const auto idleAfter = serverIdleMs(display);
    // sync() stands first so that it runs, and takes the error count, even when a reading is
    // missing. The pair is noted only if the server refused nothing.
    if (connection.sync() && idleBefore && idleAfter) noteScreenSaverReset(*idleBefore, *idleAfter);
}

}  // namespace

_XDisplay* X11DisplayPower::dpmsDisplay() {
    Display* display = connection_.display();
    if (!display) return nullptr;
    if (display != checkedDisplay_) {
        int eventBase = 0, errorBase = 0;
        extension_ = DPMSQueryExtension(display, &eventBase, &errorBase) && !connection_.lost();
        checkedDisplay_ = display;
    }
    return extension_ ? display : nullptr;
}

bool X11DisplayPower::available() {
    std::lock_guard lock(mutex_);
    return dpmsDisplay() != nullptr;
}

void X11DisplayPower::keepDisplayOn() {
    std::lock_guard lock(mutex_);
    // Asks the connection itself, not dpmsDisplay(): the screen-saver reset needs no DPMS.
    Display* display = connection_.display();
    if (!display) return;
    resetScreenSaver(display, connection_, userIdleMs(display));
}

void X11DisplayPower::monitorPower(bool on) {
    std::lock_guard lock(mutex_);
    Display* display = dpmsDisplay();
    if (!display) return;
    // Read before the DPMS requests below, which may themselves count as input. Switching off
    // makes no reset, so it needs no reading.
    const auto idleBefore = on ? userIdleMs(display) : std::nullopt;
    DPMSEnable(display);
    DPMSForceLevel(display, on ? DPMSModeOn : DPMSModeOff);
    if (on) resetScreenSaver(display, connection_, idleBefore);
    else XFlush(display);
}

bool X11DisplayPower::setDisplayOffSeconds(uint32_t seconds) {
    std::lock_guard lock(mutex_);
    Display* display = dpmsDisplay();
    if (!display) return false;
    // Capped before the cast to 16 bits: 65536 would otherwise become 0, which means never, and
    // 70000 would become 4464.
    const auto timeout = static_cast<CARD16>(std::min(seconds, kMaxTimeoutSeconds));
    DPMSSetTimeouts(display, timeout, timeout, timeout);
    if (seconds != 0) DPMSEnable(display);
    return connection_.sync();
}

std::optional<uint32_t> X11DisplayPower::displayOffSeconds() {
    std::lock_guard lock(mutex_);
    Display* display = dpmsDisplay();
    if (!display) return std::nullopt;
    CARD16 level = 0;
    BOOL enabled = False;
    CARD16 standby = 0, suspend = 0, off = 0;
    if (!DPMSInfo(display, &level, &enabled) || !DPMSGetTimeouts(display, &standby, &suspend, &off) ||
        connection_.lost()) {
        return std::nullopt;
    }
    if (!enabled) return 0;
    uint32_t first = 0;
    // A zero stage is switched off and must not win as the smallest: 0, 600, 300 gives 300, and
    // three zeros leave 0.
    for (CARD16 timeout : {standby, suspend, off}) {
        if (timeout != 0 && (first == 0 || timeout < first)) first = timeout;
    }
    return first;
}

}  // namespace nelvo
