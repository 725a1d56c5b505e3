#pragma once
// UPower on the system bus: the power source, and a notice when it or a
// battery's state, charge or an adapter's presence changes.
#include <functional>
#include <optional>

#include "platform/linux/dbus_client.h"

namespace nelvo {

class UPowerClient : public DbusClient {
public:
    explicit UPowerClient(DbusConnection& system);

    bool available();
    std::optional<bool> onBattery();
    // Runs on the bus thread after OnBattery changes, or a device's State,
    // Percentage or Online; the handler reads the new figures itself.
    void onChange(std::function<void()> handler);
};

}  // namespace nelvo
