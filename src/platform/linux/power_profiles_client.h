#pragma once
// power-profiles-daemon on the system bus, under its first name
// (net.hadess.PowerProfiles) or its newer one (org.freedesktop.UPower.PowerProfiles).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/dbus_client.h"

namespace nelvo {

class PowerProfilesClient : public DbusClient {
public:
    explicit PowerProfilesClient(DbusConnection& system);

    bool available();
    // The profiles the daemon offers: "power-saver", "balanced", "performance"...
    std::vector<std::string> profiles();
    std::optional<std::string> activeProfile();
    bool setActiveProfile(const std::string& profile);
    // How many holds programs have on the profile now.
    std::optional<size_t> holdCount();
    // Why the performance profile runs slower than it should ("lap-detected",
    // "high-operating-temperature"); empty when it does not.
    std::optional<std::string> performanceDegraded();

    // Holds "power-saver" or "performance" for as long as this connection
    // lives or until released: the daemon's cookie for the hold. The user's
    // own choice stays stored underneath and comes back at the release.
    std::optional<uint32_t> holdProfile(const std::string& profile, const std::string& reason);
    bool releaseProfile(uint32_t cookie);

    // What one change announced; a field is empty when it did not change.
    struct Change {
        std::optional<std::string> activeProfile;
        std::optional<size_t> holds;  // the number of holds after it
        std::optional<std::string> performanceDegraded;
    };
    // Runs on the bus thread for each change, whoever made it.
    void onChanged(std::function<void(const Change&)> handler);
    // Runs on the bus thread when the daemon ends one of this connection's
    // holds: released on request, or dropped because the user picked a profile.
    void onProfileReleased(std::function<void(uint32_t cookie)> handler);

    // The service name, object path and interface under which the daemon answers.
    struct Name {
        const char* service;
        const char* path;
        const char* interface;
    };

private:
    // Which of the names answers; remembered once found (shared with the signal handlers).
    class Resolver;

    const Name* name();

    std::shared_ptr<Resolver> resolver_;
};

}  // namespace nelvo
