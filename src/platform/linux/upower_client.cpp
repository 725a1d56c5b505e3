/*
 * Asks UPower over the system bus whether the machine runs on battery, and tells a handler when
 * that answer or a device's figures change. The handler gets no values, only the call, so it has
 * to query again.
 */
#include "platform/linux/upower_client.h"

#include <algorithm>

namespace nelvo {

namespace {
constexpr const char* kService = "org.freedesktop.UPower";
constexpr const char* kPath = "/org/freedesktop/UPower";
constexpr const char* kDevices = "/org/freedesktop/UPower/devices/";
constexpr const char* kDevice = "org.freedesktop.UPower.Device";

// One name in common is enough; an empty list of changes gives false.
bool mentions(const std::vector<std::string>& changed, std::initializer_list<const char*> names) {
    return std::any_of(changed.begin(), changed.end(), [&](const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    });
}
}  // namespace

UPowerClient::UPowerClient(DbusConnection& system) : DbusClient(system) {}

bool UPowerClient::available() { return present(kService); }

std::optional<bool> UPowerClient::onBattery() { return boolProperty(kService, kPath, kService, "OnBattery"); }

// Both subscriptions keep their own copy of the handler and call it unchecked, so it must not be
// empty.
void UPowerClient::onChange(std::function<void()> handler) {
    bus_.onPropertiesChanged(kService, kPath, kService, [handler](const std::vector<std::string>& changed) {
        if (mentions(changed, {"OnBattery"})) handler();
    });
    bus_.onPropertiesChanged(kService, kDevices, kDevice, [handler](const std::vector<std::string>& changed) {
        if (mentions(changed, {"State", "Percentage", "Online"})) handler();
    });
}

}  // namespace nelvo
