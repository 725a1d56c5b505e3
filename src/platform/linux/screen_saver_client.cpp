/*
 * Takes, releases and queries idle inhibitors through calls on the session bus. An inhibitor pairs
 * the cookie with the service that issued it, and release() needs both to address the right one.
 * The outcome of each call passes through record(), whose answer decides between a result and a
 * failure.
 */
#include "platform/linux/screen_saver_client.h"

#include <systemd/sd-bus.h>

namespace nelvo {

namespace {
constexpr const char* kScreenSaver = "org.freedesktop.ScreenSaver";
constexpr const char* kScreenSaverPath = "/org/freedesktop/ScreenSaver";
constexpr const char* kSessionManager = "org.gnome.SessionManager";
constexpr const char* kSessionManagerPath = "/org/gnome/SessionManager";
// GNOME session manager's inhibit flags.
constexpr uint32_t kInhibitSuspend = 4;
constexpr uint32_t kInhibitIdle = 8;
constexpr const char* kApplication = "Nelvo";
}  // namespace

ScreenSaverClient::ScreenSaverClient(DbusConnection& session) : DbusClient(session) {}

bool ScreenSaverClient::available() { return present(kScreenSaver) || present(kSessionManager); }

std::optional<ScreenSaverClient::Inhibitor> ScreenSaverClient::inhibit(const std::string& why) {
    Inhibitor inhibitor;
    // Shared by both Inhibit calls below: each service answers with one unsigned 32-bit cookie,
    // stored straight into the result.
    auto readCookie = [&](sd_bus_message* m) { return sd_bus_message_read(m, "u", &inhibitor.cookie); };
    std::string error;
    if (present(kScreenSaver)) {
        const bool ok = bus_.call(
            kScreenSaver, kScreenSaverPath, kScreenSaver, "Inhibit",
            [&](sd_bus_message* m) { return sd_bus_message_append(m, "ss", kApplication, why.c_str()); }, readCookie,
            error);
        // Once this service is present its answer is final: a failed call does not fall through to
        // the session manager.
        if (record(ok, error)) return inhibitor;
        return std::nullopt;
    }
    if (!present(kSessionManager)) return std::nullopt;
    // Without this mark release() would send the cookie to the other service.
    inhibitor.sessionManager = true;
    // No window of ours to name (toplevel_xid 0).
    const bool ok = bus_.call(
        kSessionManager, kSessionManagerPath, kSessionManager, "Inhibit",
        [&](sd_bus_message* m) {
            // The arguments in order are application, window, reason and flags. Only the idle flag
            // is passed, so suspend itself is not inhibited by name.
            return sd_bus_message_append(m, "susu", kApplication, uint32_t{0}, why.c_str(), kInhibitIdle);
        },
        readCookie, error);
    if (record(ok, error)) return inhibitor;
    return std::nullopt;
}

bool ScreenSaverClient::release(const Inhibitor& inhibitor) {
    std::string error;
    auto cookie = [&](sd_bus_message* m) { return sd_bus_message_append(m, "u", inhibitor.cookie); };
    // The two services spell the method differently, and D-Bus member names are case-sensitive. No
    // reply reader is passed, as no value is used from the answer.
    const bool ok = inhibitor.sessionManager
                        ? bus_.call(kSessionManager, kSessionManagerPath, kSessionManager, "Uninhibit", cookie, {}, error)
                        : bus_.call(kScreenSaver, kScreenSaverPath, kScreenSaver, "UnInhibit", cookie, {}, error);
    return record(ok, error);
}

std::optional<bool> ScreenSaverClient::idleInhibited(bool sleepToo) {
    // With `sleepToo` the mask is 8 | 4 = 12, otherwise 8.
    const uint32_t flags = kInhibitIdle | (sleepToo ? kInhibitSuspend : 0);
    // An int rather than a bool, because sd-bus stores a "b" value through an int pointer.
    int inhibited = 0;
    std::string error;
    const bool ok = bus_.call(
        kSessionManager, kSessionManagerPath, kSessionManager, "IsInhibited",
        [&](sd_bus_message* m) { return sd_bus_message_append(m, "u", flags); },
        [&](sd_bus_message* m) { return sd_bus_message_read(m, "b", &inhibited); }, error);
    if (!record(ok, error)) return std::nullopt;
    return inhibited != 0;
}

}  // namespace nelvo
