/*
 * Reads the user's idle time from GNOME's Mutter over the D-Bus connection it is given, with
 * nullopt standing for a call that failed.
 */
#include "platform/linux/desktop_idle_monitor.h"

#include <string>

namespace nelvo {

namespace {
constexpr const char* kService = "org.gnome.Mutter.IdleMonitor";
constexpr const char* kPath = "/org/gnome/Mutter/IdleMonitor/Core";
}  // namespace

DesktopIdleMonitor::DesktopIdleMonitor(DbusConnection& session) : DbusClient(session) {}

bool DesktopIdleMonitor::available() { return present(kService); }

std::optional<uint64_t> DesktopIdleMonitor::idleMs() {
    uint64_t idle = 0;
    std::string error;
    // The reply carries one unsigned 64-bit number, type "t", which the reader lambda stores in
    // idle.
    const bool ok = bus_.call(
        kService, kPath, kService, "GetIdletime", {},
        [&](sd_bus_message* m) { return sd_bus_message_read(m, "t", &idle); }, error);
    if (!record(ok, error)) return std::nullopt;
    return idle;
}

}  // namespace nelvo
