/*
 * Wraps the connection's calls in typed helpers that return a plain value, nullopt or false. Each
 * bus helper passes its outcome to record, which overwrites the single stored text, so lastError
 * describes the latest call of whichever thread made it.
 */
#include "platform/linux/dbus_client.h"

#include <systemd/sd-bus.h>

namespace nelvo {

std::string DbusClient::lastError() const {
    // The text is copied under the lock, so a later record on another thread cannot change what
    // the caller holds.
    std::lock_guard lock(mutex_);
    return lastError_;
}

bool DbusClient::record(bool ok, const std::string& error) {
    // Taken only once the bus call has returned, so lastError never waits for a reply.
    std::lock_guard lock(mutex_);
    lastError_ = ok ? std::string() : error;
    return ok;
}

bool DbusClient::present(const std::string& service) {
    std::string error;
    // record takes the text by reference, so it sees what serviceExists wrote into it.
    return record(bus_.serviceExists(service, error), error);
}

std::optional<bool> DbusClient::boolProperty(const std::string& service, const std::string& path,
                                             const std::string& interface, const std::string& name) {
    int value = 0;
    std::string error;
    bool ok = bus_.getProperty(
        service, path, interface, name, [&](sd_bus_message* m) { return sd_bus_message_read(m, "v", "b", &value); },
        error);
    if (!record(ok, error)) return std::nullopt;
    return value != 0;
}

std::optional<std::string> DbusClient::stringProperty(const std::string& service, const std::string& path,
                                                      const std::string& interface, const std::string& name) {
    std::string value;
    std::string error;
    bool ok = bus_.getProperty(
        service, path, interface, name,
        [&](sd_bus_message* m) {
            const char* text = nullptr;
            int r = sd_bus_message_read(m, "v", "s", &text);
            // The text belongs to the reply, which is released once this reader returns, so it is
            // copied here.
            if (r >= 0) value = text;
            return r;
        },
        error);
    if (!record(ok, error)) return std::nullopt;
    return value;
}

bool DbusClient::setBoolProperty(const std::string& service, const std::string& path, const std::string& interface,
                                 const std::string& name, bool value) {
    std::string error;
    // sd-bus takes a boolean argument as an int.
    int wire = value ? 1 : 0;
    bool ok = bus_.setProperty(
        service, path, interface, name, "b", [&](sd_bus_message* m) { return sd_bus_message_append(m, "b", wire); },
        error);
    return record(ok, error);
}

bool DbusClient::setStringProperty(const std::string& service, const std::string& path,
                                   const std::string& interface, const std::string& name, const std::string& value) {
    std::string error;
    bool ok = bus_.setProperty(
        service, path, interface, name, "s",
        [&](sd_bus_message* m) { return sd_bus_message_append(m, "s", value.c_str()); }, error);
    return record(ok, error);
}

}  // namespace nelvo
