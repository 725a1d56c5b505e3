#pragma once
#include <atomic>

#include "platform/ports/input_idle.h"

namespace nelvo {

class Clock;
class DesktopIdleMonitor;
class WaylandSession;
class XssInputIdle;

// The session's keyboard and pointer idleness: the X screen-saver extension
// in an X session; on Wayland the compositor's idle protocol (see
// wayland_session.h), else the desktop's idle monitor on the session bus
// (GNOME's), never XWayland's screen saver (the X server sees only its own
// clients' input and would call a typing user idle). Without any the last input counts as "now" on every call: the
// idle panel cut-off then never fires, where a panel cut that no key could
// bring back would be far worse. That is logged once.
class HostInputIdle : public InputIdle {
public:
    HostInputIdle(Clock& clock, XssInputIdle* x11, DesktopIdleMonitor* desktop, bool wayland,
                  WaylandSession* compositor = nullptr);
    uint32_t lastInputTick() override;
    // Whether some source tells real idleness.
    bool known();

private:
    Clock& clock_;
    XssInputIdle* x11_;
    DesktopIdleMonitor* desktop_;
    bool wayland_;
    WaylandSession* compositor_;
    std::atomic<bool> reported_{false};
};

}  // namespace nelvo
