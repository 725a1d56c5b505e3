#pragma once
// power-profiles-daemon on the system bus, under its first name
// (net.hadess.PowerProfiles) or its newer one (org.freedesktop.UPower.PowerProfiles).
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
    // Runs on the bus thread with the new profile, whoever changed it.
    void onActiveProfileChanged(std::function<void(const std::string&)> handler);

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
