/*
 * Wraps logind's D-Bus calls: each request is sent over the shared bus connection, and its outcome
 * goes through record() together with the error text. Power and inhibitor requests go to the
 * manager object, while brightness goes to the caller's own session object. Sleep notices come the
 * other way, as a signal handed to the caller's handler.
 */
#include "platform/linux/logind_client.h"

#include <errno.h>
#include <fcntl.h>
#include <systemd/sd-bus.h>

#include <sstream>

namespace nelvo {

namespace {
constexpr const char* kService = "org.freedesktop.login1";
constexpr const char* kManagerPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";
// logind resolves "auto" to the session the calling process belongs to.
constexpr const char* kOwnSessionPath = "/org/freedesktop/login1/session/auto";
constexpr const char* kSession = "org.freedesktop.login1.Session";
}  // namespace

LogindClient::LogindClient(DbusConnection& system) : DbusClient(system) {}

bool LogindClient::available() { return present(kService); }

void LogindClient::onPrepareForSleep(std::function<void(bool starting)> handler) {
    bus_.onSignal(kService, kManagerPath, kManager, "PrepareForSleep", [handler = std::move(handler)](sd_bus_message* m) {
        // sd-bus stores a "b" value as an int, so reading it into a bool would write past the
        // variable. A message that cannot be read does not reach the handler.
        int starting = 0;
        if (sd_bus_message_read(m, "b", &starting) >= 0) handler(starting != 0);
    });
}

bool LogindClient::setBrightness(const std::string& subsystem, const std::string& device, uint32_t value) {
    std::string error;
    bool ok = bus_.call(
        kService, kOwnSessionPath, kSession, "SetBrightness",
        [&](sd_bus_message* m) { return sd_bus_message_append(m, "ssu", subsystem.c_str(), device.c_str(), value); },
        {}, error);
    return record(ok, error);
}

bool LogindClient::sleepCall(const char* method) {
    std::string error;
    // interactive=false: never ask for a password from a background program.
    bool ok = bus_.call(
        kService, kManagerPath, kManager, method, [](sd_bus_message* m) { return sd_bus_message_append(m, "b", 0); },
        {}, error);
    return record(ok, error);
}

bool LogindClient::suspend() { return sleepCall("Suspend"); }
bool LogindClient::hibernate() { return sleepCall("Hibernate"); }

// Keeps two outcomes apart: nullopt when the call itself failed, and false when logind answered
// with something other than "yes".
std::optional<bool> LogindClient::canCall(const char* method) {
    std::string answer;
    std::string error;
    bool ok = bus_.call(
        kService, kManagerPath, kManager, method, {},
        [&](sd_bus_message* m) {
            const char* text = nullptr;
            int r = sd_bus_message_read(m, "s", &text);
            // The text belongs to the reply message, so it is copied before the callback returns.
            if (r >= 0) answer = text;
            return r;
        },
        error);
    if (!record(ok, error)) return std::nullopt;
    return answer == "yes";
}

std::optional<bool> LogindClient::canSuspend() { return canCall("CanSuspend"); }
std::optional<bool> LogindClient::canHibernate() { return canCall("CanHibernate"); }

// The inhibitor lasts as long as its descriptor stays open, so the caller owns the result and must
// close it to let idle actions run again.
int LogindClient::inhibitIdle(const std::string& why) {
    int fd = -1;
    std::string error;
    bool ok = bus_.call(
        kService, kManagerPath, kManager, "Inhibit",
        [&](sd_bus_message* m) { return sd_bus_message_append(m, "ssss", "idle", "Nelvo", why.c_str(), "block"); },
        [&](sd_bus_message* m) {
            int received = -1;
            int r = sd_bus_message_read(m, "h", &received);
            if (r < 0) return r;
            // The reply owns its descriptor and closes it with the message.
            fd = fcntl(received, F_DUPFD_CLOEXEC, 3);
            // A failed duplicate is reported as a negative errno, as sd-bus callbacks do. fd is -1
            // then, so the caller gets -1.
            return fd < 0 ? -errno : 0;
        },
        error);
    record(ok, error);
    return ok ? fd : -1;
}

std::optional<bool> LogindClient::blockInhibited(const std::string& what) {
    std::optional<std::string> blocked = stringProperty(kService, kManagerPath, kManager, "BlockInhibited");
    if (!blocked) return std::nullopt;
    // A colon-separated list: "sleep:idle:handle-lid-switch".
    std::istringstream kinds(*blocked);
    // Whole elements are compared, so "sleep" is found in "sleep:idle" while "lid" is not found in
    // "handle-lid-switch". An empty list gives false.
    for (std::string kind; std::getline(kinds, kind, ':');)
        if (kind == what) return true;
    return false;
}

}  // namespace nelvo
