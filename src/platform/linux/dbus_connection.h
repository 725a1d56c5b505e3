#pragma once
// One connection to a D-Bus message bus (sd-bus): method calls from any
// thread, and a thread of its own that waits on the bus and runs the signal
// handlers. sd-bus objects are not thread-safe, so every use of the bus is
// under one mutex; the handlers run outside it, so a handler may call methods
// and a caller holding its own lock never waits for a handler.
#include <systemd/sd-bus.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace nelvo {

class DbusConnection {
public:
    using SignalHandler = std::function<void(sd_bus_message*)>;
    using PropertiesHandler = std::function<void(const std::vector<std::string>& changed)>;
    // Fills in a method call's arguments; a negative errno on failure.
    using ArgumentWriter = std::function<int(sd_bus_message*)>;
    // Reads a method reply; a negative errno on failure.
    using ReplyReader = std::function<int(sd_bus_message*)>;

    // The longest a method call waits for its reply.
    static constexpr uint64_t kCallTimeoutUsec = 2'000'000;

    // nullptr when there is no bus to reach (DBUS_SYSTEM_BUS_ADDRESS and
    // DBUS_SESSION_BUS_ADDRESS choose another bus than the usual one).
    static std::unique_ptr<DbusConnection> openSystem();
    static std::unique_ptr<DbusConnection> openSession();
    // Stops the bus thread; the handlers are not called any more.
    ~DbusConnection();
    DbusConnection(const DbusConnection&) = delete;
    DbusConnection& operator=(const DbusConnection&) = delete;

    // Runs `handler` on the bus thread for each signal that matches; an empty
    // string matches anything. `sender` is the service's well-known name: a
    // signal from any other peer is dropped, so no program on the bus can
    // pretend to be the service. A `path` ending in '/' matches every object
    // under it. The message is valid only during the call. Handlers live as
    // long as the connection.
    void onSignal(std::string sender, std::string path, std::string interface, std::string member,
                  SignalHandler handler);
    // PropertiesChanged of `interface` on `path` (same rules as onSignal):
    // the handler gets the names of the changed and invalidated properties.
    void onPropertiesChanged(std::string sender, std::string path, std::string interface,
                             PropertiesHandler handler);

    // Calls a method and reads its reply (either function may be empty).
    // False with `error` set when the call fails, is refused or times out.
    bool call(const std::string& service, const std::string& path, const std::string& interface,
              const std::string& member, const ArgumentWriter& arguments, const ReplyReader& reply,
              std::string& error);
    // org.freedesktop.DBus.Properties.Get, the value read by `reader` from the variant's contents.
    bool getProperty(const std::string& service, const std::string& path, const std::string& interface,
                     const std::string& name, const ReplyReader& reader, std::string& error);
    // org.freedesktop.DBus.Properties.Set with a value of `type` ("b", "s").
    bool setProperty(const std::string& service, const std::string& path, const std::string& interface,
                     const std::string& name, const char* type, const ArgumentWriter& value,
                     std::string& error);
    // Whether `name` has an owner or can be started on demand.
    bool serviceExists(const std::string& name, std::string& error);
    // This connection's own name on the bus (":1.42").
    std::string uniqueName();

private:
    struct Match;
    struct Pending {
        Match* match;
        sd_bus_message* message;
    };

    explicit DbusConnection(sd_bus* bus);
    static std::unique_ptr<DbusConnection> open(bool system);
    static int dispatch(sd_bus_message* message, void* userdata, sd_bus_error* error);
    bool fromOwner(const std::string& wellKnown, const char* sender);
    void run();
    void wake();

    sd_bus* bus_;
    int wakeFd_ = -1;
    bool stopping_ = false;
    std::mutex mutex_;  // guards bus_, matches_, pending_, owners_, stopping_
    std::vector<std::unique_ptr<Match>> matches_;
    std::vector<Pending> pending_;
    std::map<std::string, std::string> owners_;  // well-known name → its unique name, as last seen
    std::thread thread_;
};

}  // namespace nelvo
