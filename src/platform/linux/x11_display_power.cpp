#include "platform/linux/x11_display_power.h"

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

#include <algorithm>
#include <initializer_list>

namespace nelvo {

namespace {

constexpr uint32_t kMaxTimeoutSeconds = 65535;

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
    Display* display = connection_.display();
    if (!display) return;
    XResetScreenSaver(display);
    XFlush(display);
}

void X11DisplayPower::monitorPower(bool on) {
    std::lock_guard lock(mutex_);
    Display* display = dpmsDisplay();
    if (!display) return;
    DPMSEnable(display);
    DPMSForceLevel(display, on ? DPMSModeOn : DPMSModeOff);
    if (on) XResetScreenSaver(display);
    XFlush(display);
}

bool X11DisplayPower::setDisplayOffSeconds(uint32_t seconds) {
    std::lock_guard lock(mutex_);
    Display* display = dpmsDisplay();
    if (!display) return false;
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
    for (CARD16 timeout : {standby, suspend, off}) {
        if (timeout != 0 && (first == 0 || timeout < first)) first = timeout;
    }
    return first;
}

}  // namespace nelvo
