#pragma once
// The session's own idle inhibitors, on the session bus. Players and browsers
// take them so the screen does not blank during a film; desktops that blank
// the screen themselves follow them rather than logind:
//   org.freedesktop.ScreenSaver  (KDE, Xfce, LXQt and most others): Inhibit,
//       UnInhibit. It has no "is anything inhibiting?" query (GetActive tells
//       whether the screen saver runs, not whether it may), so it is only
//       taken, never asked.
//   org.gnome.SessionManager     (GNOME, which has no org.freedesktop.ScreenSaver):
//       Inhibit, Uninhibit, and IsInhibited(flags), flag 8 idle, 4 suspend.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/linux/dbus_client.h"

namespace nelvo {

class ScreenSaverClient : public DbusClient {
public:
    // An inhibitor this program holds: which service gave it, and its cookie.
    struct Inhibitor {
        bool sessionManager = false;
        uint32_t cookie = 0;
    };

    explicit ScreenSaverClient(DbusConnection& session);

    // Whether the session offers either service.
    bool available();
    // Keeps the session from going idle (the screen blanking, the screen
    // locker, the desktop's idle suspend) until release() or until this
    // connection closes: org.freedesktop.ScreenSaver where the session has
    // it, else GNOME's session manager. nullopt when neither takes it.
    std::optional<Inhibitor> inhibit(const std::string& why);
    bool release(const Inhibitor& inhibitor);
    // Whether some program holds GNOME's session manager's inhibitor of idle
    // (and of suspend when `sleepToo`); nullopt without a session manager.
    std::optional<bool> idleInhibited(bool sleepToo);
};

}  // namespace nelvo
