#include "platform/linux/network_manager_client.h"

#include <systemd/sd-bus.h>

#include <string>

namespace nelvo {

namespace {
constexpr const char* kService = "org.freedesktop.NetworkManager";
constexpr const char* kPath = "/org/freedesktop/NetworkManager";
constexpr const char* kManager = "org.freedesktop.NetworkManager";
}  // namespace

NetworkManagerClient::NetworkManagerClient(DbusConnection& system) : DbusClient(system) {}

bool NetworkManagerClient::available() { return present(kService); }

std::optional<bool> NetworkManagerClient::networkingEnabled() {
    return boolProperty(kService, kPath, kManager, "NetworkingEnabled");
}

bool NetworkManagerClient::setNetworkingEnabled(bool enabled) {
    std::string error;
    int wire = enabled ? 1 : 0;
    bool ok = bus_.call(
        kService, kPath, kManager, "Enable", [&](sd_bus_message* m) { return sd_bus_message_append(m, "b", wire); },
        {}, error);
    // Asking for the state networking already has is an error to
    // NetworkManager; to the caller the wish is met.
    if (!ok && error.find("org.freedesktop.NetworkManager.AlreadyEnabledOrDisabled") != std::string::npos) ok = true;
    return record(ok, error);
}

std::optional<bool> NetworkManagerClient::wirelessEnabled() {
    return boolProperty(kService, kPath, kManager, "WirelessEnabled");
}

bool NetworkManagerClient::setWirelessEnabled(bool enabled) {
    if (!setBoolProperty(kService, kPath, kManager, "WirelessEnabled", enabled)) return false;
    // Mobile broadband is a radio too; a NetworkManager without it has no such property.
    if (!boolProperty(kService, kPath, kManager, "WwanEnabled")) return record(true, {});
    return setBoolProperty(kService, kPath, kManager, "WwanEnabled", enabled);
}

}  // namespace nelvo
