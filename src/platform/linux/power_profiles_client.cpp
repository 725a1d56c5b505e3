#include "platform/linux/power_profiles_client.h"

#include <systemd/sd-bus.h>

#include <mutex>

namespace nelvo {

namespace {
constexpr PowerProfilesClient::Name kNames[] = {
    {"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles", "net.hadess.PowerProfiles"},
    {"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles",
     "org.freedesktop.UPower.PowerProfiles"},
};
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";

// The ActiveProfile value among a PropertiesChanged's changes; "" when it is
// not there, nullopt when it was only invalidated (the value must be asked for).
std::optional<std::string> changedProfile(sd_bus_message* m, const char* wanted, bool& mentioned) {
    mentioned = false;
    const char* interface = nullptr;
    if (sd_bus_message_read(m, "s", &interface) < 0 || std::string(interface) != wanted) return "";
    if (sd_bus_message_enter_container(m, 'a', "{sv}") < 0) return "";
    std::string value;
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
        const char* name = nullptr;
        if (sd_bus_message_read(m, "s", &name) < 0) return "";
        const char* profile = nullptr;
        if (std::string(name) == "ActiveProfile" && sd_bus_message_read(m, "v", "s", &profile) >= 0) {
            mentioned = true;
            value = profile;
        } else if (sd_bus_message_skip(m, "v") < 0) {
            return "";
        }
        sd_bus_message_exit_container(m);
    }
    sd_bus_message_exit_container(m);
    if (mentioned) return value;
    char** invalidated = nullptr;
    if (sd_bus_message_read_strv(m, &invalidated) >= 0 && invalidated) {
        for (char** n = invalidated; *n; ++n) {
            if (std::string(*n) == "ActiveProfile") mentioned = true;
            free(*n);
        }
        free(invalidated);
    }
    if (mentioned) return std::nullopt;
    return "";
}
}  // namespace

class PowerProfilesClient::Resolver {
public:
    explicit Resolver(DbusConnection& bus) : bus_(bus) {}
    // The name that answers, or nullptr with `error` set.
    const Name* get(std::string& error) {
        std::lock_guard lock(mutex_);
        if (found_) return found_;
        for (const Name& name : kNames) {
            if (bus_.serviceExists(name.service, error)) return found_ = &name;
        }
        error = std::string(kNames[0].service) + " and " + kNames[1].service + " are not on the bus";
        return nullptr;
    }
    DbusConnection& bus() { return bus_; }

private:
    DbusConnection& bus_;
    std::mutex mutex_;
    const Name* found_ = nullptr;
};

PowerProfilesClient::PowerProfilesClient(DbusConnection& system)
    : DbusClient(system), resolver_(std::make_shared<Resolver>(system)) {}

const PowerProfilesClient::Name* PowerProfilesClient::name() {
    std::string error;
    const Name* found = resolver_->get(error);
    record(found != nullptr, error);
    return found;
}

bool PowerProfilesClient::available() { return name() != nullptr; }

std::vector<std::string> PowerProfilesClient::profiles() {
    const Name* n = name();
    if (!n) return {};
    std::vector<std::string> found;
    std::string error;
    bool ok = bus_.getProperty(
        n->service, n->path, n->interface, "Profiles",
        [&](sd_bus_message* m) {
            // aa{sv}: one dictionary per profile, its name under "Profile".
            int r = sd_bus_message_enter_container(m, 'v', "aa{sv}");
            if (r >= 0) r = sd_bus_message_enter_container(m, 'a', "a{sv}");
            while (r >= 0 && (r = sd_bus_message_enter_container(m, 'a', "{sv}")) > 0) {
                while ((r = sd_bus_message_enter_container(m, 'e', "sv")) > 0) {
                    const char* key = nullptr;
                    const char* profile = nullptr;
                    if ((r = sd_bus_message_read(m, "s", &key)) < 0) return r;
                    if (std::string(key) == "Profile" && sd_bus_message_read(m, "v", "s", &profile) >= 0)
                        found.emplace_back(profile);
                    else if ((r = sd_bus_message_skip(m, "v")) < 0)
                        return r;
                    if ((r = sd_bus_message_exit_container(m)) < 0) return r;
                }
                if (r < 0 || (r = sd_bus_message_exit_container(m)) < 0) return r;
            }
            return r;
        },
        error);
    if (!record(ok, error)) return {};
    return found;
}

std::optional<std::string> PowerProfilesClient::activeProfile() {
    const Name* n = name();
    if (!n) return std::nullopt;
    return stringProperty(n->service, n->path, n->interface, "ActiveProfile");
}

bool PowerProfilesClient::setActiveProfile(const std::string& profile) {
    const Name* n = name();
    if (!n) return false;
    return setStringProperty(n->service, n->path, n->interface, "ActiveProfile", profile);
}

void PowerProfilesClient::onActiveProfileChanged(std::function<void(const std::string&)> handler) {
    // Watch both names: the daemon may start after this. A daemon that owns
    // both announces each change under both; only the one in use is heard.
    auto shared = std::make_shared<std::function<void(const std::string&)>>(std::move(handler));
    for (const Name& candidate : kNames) {
        const Name* self = &candidate;
        bus_.onSignal(candidate.service, candidate.path, kProperties, "PropertiesChanged",
                      [self, shared, resolver = resolver_](sd_bus_message* m) {
                          bool mentioned = false;
                          std::optional<std::string> profile = changedProfile(m, self->interface, mentioned);
                          if (!mentioned) return;
                          std::string error;
                          if (resolver->get(error) != self) return;
                          if (!profile) {
                              std::string value;
                              bool ok = resolver->bus().getProperty(
                                  self->service, self->path, self->interface, "ActiveProfile",
                                  [&](sd_bus_message* reply) {
                                      const char* text = nullptr;
                                      int r = sd_bus_message_read(reply, "v", "s", &text);
                                      if (r >= 0) value = text;
                                      return r;
                                  },
                                  error);
                              if (!ok) return;
                              profile = value;
                          }
                          (*shared)(*profile);
                      });
    }
}

}  // namespace nelvo
