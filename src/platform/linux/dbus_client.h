#pragma once
// What every client of a system service shares: the connection, the reason
// the last call failed (for the caller to log once; a client never logs), and
// property reads and writes that record that reason.
#include <mutex>
#include <optional>
#include <string>

#include "platform/linux/dbus_connection.h"

namespace nelvo {

class DbusClient {
public:
    // Why the latest call failed; empty after one that succeeded.
    std::string lastError() const;

protected:
    explicit DbusClient(DbusConnection& bus) : bus_(bus) {}
    ~DbusClient() = default;

    // Records the outcome of a call: `error` when it failed, nothing when it worked.
    bool record(bool ok, const std::string& error);
    // Whether `service` is on the bus, recording why not.
    bool present(const std::string& service);

    std::optional<bool> boolProperty(const std::string& service, const std::string& path,
                                     const std::string& interface, const std::string& name);
    std::optional<std::string> stringProperty(const std::string& service, const std::string& path,
                                              const std::string& interface, const std::string& name);
    bool setBoolProperty(const std::string& service, const std::string& path, const std::string& interface,
                         const std::string& name, bool value);
    bool setStringProperty(const std::string& service, const std::string& path, const std::string& interface,
                           const std::string& name, const std::string& value);

    DbusConnection& bus_;

private:
    mutable std::mutex mutex_;
    std::string lastError_;
};

}  // namespace nelvo
