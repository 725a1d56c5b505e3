#pragma once
// NetworkManager on the system bus: all networking on or off, and the radios
// (wireless, and mobile broadband with it where the machine has it).
#include <optional>

#include "platform/linux/dbus_client.h"

namespace nelvo {

class NetworkManagerClient : public DbusClient {
public:
    explicit NetworkManagerClient(DbusConnection& system);

    bool available();
    std::optional<bool> networkingEnabled();
    bool setNetworkingEnabled(bool enabled);
    std::optional<bool> wirelessEnabled();
    bool setWirelessEnabled(bool enabled);
};

}  // namespace nelvo
