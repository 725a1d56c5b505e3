/*
 * Reads and switches the power of the Bluetooth adapters through BlueZ's object tree. Both powered
 * and setPowered first fetch the adapters afresh, so no list is kept that could go stale when one
 * is plugged in or removed. Failures come back as nullopt or false, with the reason left in
 * lastError.
 */
#include "platform/linux/bluez_client.h"

#include <systemd/sd-bus.h>

#include <algorithm>

namespace nelvo {

namespace {
constexpr const char* kService = "org.bluez";
constexpr const char* kAdapter = "org.bluez.Adapter1";
constexpr const char* kNoAdapter = "no Bluetooth adapter";

// One interface's a{sv} of properties: Powered, if there.
int readPowered(sd_bus_message* m, bool& powered) {
    // On success the whole array is consumed, so the caller can leave the surrounding entry.
    // Without a Powered entry the flag keeps the value the caller gave it.
    int r = sd_bus_message_enter_container(m, 'a', "{sv}");
    while (r >= 0 && (r = sd_bus_message_enter_container(m, 'e', "sv")) > 0) {
        const char* name = nullptr;
        if ((r = sd_bus_message_read(m, "s", &name)) < 0) return r;
        // sd-bus stores a D-Bus boolean in an int, so a C++ bool would be too small to read into.
        int value = 0;
        if (std::string(name) == "Powered" && sd_bus_message_read(m, "v", "b", &value) >= 0) powered = value != 0;
        else if ((r = sd_bus_message_skip(m, "v")) < 0) return r;
        if ((r = sd_bus_message_exit_container(m)) < 0) return r;
    }
    return r < 0 ? r : sd_bus_message_exit_container(m);
}
}  // namespace

BluezClient::BluezClient(DbusConnection& system) : DbusClient(system) {}

bool BluezClient::available() { return present(kService); }

std::optional<std::vector<BluezClient::Adapter>> BluezClient::adapters() {
    std::vector<Adapter> found;
    std::string error;
    bool ok = bus_.call(
        kService, "/", "org.freedesktop.DBus.ObjectManager", "GetManagedObjects", {},
        [&](sd_bus_message* m) {
            // a{oa{sa{sv}}}: each object, its interfaces, their properties.
            int r = sd_bus_message_enter_container(m, 'a', "{oa{sa{sv}}}");
            while (r >= 0 && (r = sd_bus_message_enter_container(m, 'e', "oa{sa{sv}}")) > 0) {
                const char* path = nullptr;
                if ((r = sd_bus_message_read(m, "o", &path)) < 0) return r;
                if ((r = sd_bus_message_enter_container(m, 'a', "{sa{sv}}")) < 0) return r;
                // Entering returns 0 at the end of the array, which ends the loop without counting
                // as an error.
                while ((r = sd_bus_message_enter_container(m, 'e', "sa{sv}")) > 0) {
                    const char* interface = nullptr;
                    if ((r = sd_bus_message_read(m, "s", &interface)) < 0) return r;
                    if (std::string(interface) == kAdapter) {
                        // The path points into the reply, which is released after this callback,
                        // so Adapter keeps its own copy.
                        Adapter adapter{path};
                        if ((r = readPowered(m, adapter.powered)) < 0) return r;
                        found.push_back(adapter);
                    } else if ((r = sd_bus_message_skip(m, "a{sv}")) < 0) {
                        return r;
                    }
                    // sd-bus refuses to leave a container with unread contents, which is why the
                    // properties of other interfaces are skipped above.
                    if ((r = sd_bus_message_exit_container(m)) < 0) return r;
                }
                if (r < 0 || (r = sd_bus_message_exit_container(m)) < 0) return r;
                if ((r = sd_bus_message_exit_container(m)) < 0) return r;
            }
            return r;
        },
        error);
    if (!ok) {
        record(false, error);
        return std::nullopt;
    }
    // The call itself worked here, but an empty list is recorded as a failure so that callers have
    // only nullopt to handle.
    if (found.empty()) {
        record(false, kNoAdapter);
        return std::nullopt;
    }
    record(true, {});
    return found;
}

std::optional<bool> BluezClient::powered() {
    auto found = adapters();
    if (!found) return std::nullopt;
    return std::any_of(found->begin(), found->end(), [](const Adapter& a) { return a.powered; });
}

bool BluezClient::setPowered(bool on) {
    auto found = adapters();
    if (!found) return false;
    // Every adapter is tried, so one that refuses leaves the others switched.
    bool all = true;
    std::string firstError;
    for (const Adapter& adapter : *found) {
        if (!setBoolProperty(kService, adapter.path, kAdapter, "Powered", on)) {
            // Each setBoolProperty overwrites the recorded reason. If the first of two adapters
            // refuses and the second obeys, lastError is empty after the loop, so the first reason
            // is saved here and recorded again at the end.
            if (all) firstError = lastError();
            all = false;
        }
    }
    return record(all, firstError);
}

}  // namespace nelvo
