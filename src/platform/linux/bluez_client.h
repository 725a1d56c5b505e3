#pragma once
// BlueZ on the system bus: the Bluetooth adapters' power.
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/dbus_client.h"

namespace nelvo {

class BluezClient : public DbusClient {
public:
    explicit BluezClient(DbusConnection& system);

    bool available();
    // Whether any adapter is powered; nullopt when there is none.
    std::optional<bool> powered();
    // Powers every adapter on or off; false when one refuses or there is none.
    bool setPowered(bool on);

private:
    struct Adapter {
        std::string path;
        bool powered = false;
    };
    std::optional<std::vector<Adapter>> adapters();
};

}  // namespace nelvo
