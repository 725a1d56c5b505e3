#pragma once
// logind on the system bus: sleep notices, suspend and hibernate, the idle
// inhibitor, and the backlight through the caller's own session (no root).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/linux/dbus_client.h"

namespace nelvo {

class LogindClient : public DbusClient {
public:
    explicit LogindClient(DbusConnection& system);

    bool available();
    // `starting` is true before the machine sleeps and false after it wakes.
    void onPrepareForSleep(std::function<void(bool starting)> handler);
    // Session.SetBrightness of the caller's session ("backlight", "intel_backlight", raw value).
    bool setBrightness(const std::string& subsystem, const std::string& device, uint32_t value);
    bool suspend();
    bool hibernate();
    // True only for "yes": "no", "na" and "challenge" (it would ask for a password) are false.
    std::optional<bool> canSuspend();
    std::optional<bool> canHibernate();
    // Blocks idle actions until the caller closes the returned descriptor; -1 on failure.
    int inhibitIdle(const std::string& why);
    // Whether some program holds a "block" inhibitor of `what` ("sleep", "idle").
    std::optional<bool> blockInhibited(const std::string& what);

private:
    bool sleepCall(const char* method);
    std::optional<bool> canCall(const char* method);
};

}  // namespace nelvo
