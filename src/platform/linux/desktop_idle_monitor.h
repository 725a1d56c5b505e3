#pragma once
#include <cstdint>
#include <optional>

#include "platform/linux/dbus_client.h"

namespace nelvo {

// The desktop's own idle monitor on the session bus (GNOME's
// org.gnome.Mutter.IdleMonitor): how long the user has not touched keyboard
// or pointer, where the X screen saver cannot tell (a Wayland session).
class DesktopIdleMonitor : public DbusClient {
public:
    explicit DesktopIdleMonitor(DbusConnection& session);
    bool available();
    std::optional<uint64_t> idleMs();
};

}  // namespace nelvo
