/*
 * Talks to the power profiles daemon under whichever of two bus names answers. A shared Resolver
 * settles on a name at the first successful lookup and keeps it, and each request asks it before
 * calling the bus. Signal subscriptions are made for both names, and their callbacks drop whatever
 * arrives under the one not in use. D-Bus messages are read strictly in wire order, so the readers
 * must consume or skip a value before they can reach the next.
 */
#include "platform/linux/power_profiles_client.h"

#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace nelvo {

namespace {
// The order is the preference: where both names exist, the first is used. The entries live as long
// as the program, so pointers to them can be kept and compared by address.
constexpr PowerProfilesClient::Name kNames[] = {
    {"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles", "net.hadess.PowerProfiles"},
    {"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles",
     "org.freedesktop.UPower.PowerProfiles"},
};
// Property changes are signalled on this standard interface, not on the daemon's own. The signal's
// first argument tells whose properties changed.
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
// Who holds a profile, as the desktop's power menu lists it.
constexpr const char* kApplicationId = "nelvo";

// Reads a variant holding aa{sv} (one dictionary per hold) and counts its
// entries; a variant of any other type is skipped and gives nothing.
std::optional<size_t> readHoldCount(sd_bus_message* m) {
    // Peeking does not move the read position, so a variant of another type can still be skipped
    // whole and the caller can read on after it.
    const char* contents = nullptr;
    if (sd_bus_message_peek_type(m, nullptr, &contents) < 0 || !contents || std::string(contents) != "aa{sv}") {
        sd_bus_message_skip(m, "v");
        return std::nullopt;
    }
    if (sd_bus_message_enter_container(m, 'v', "aa{sv}") < 0) return std::nullopt;
    if (sd_bus_message_enter_container(m, 'a', "a{sv}") < 0) return std::nullopt;
    // Two holds give 2 and an empty array gives 0, which is a valid count and differs from
    // nullopt.
    size_t count = 0;
    while (sd_bus_message_at_end(m, false) == 0) {
        if (sd_bus_message_skip(m, "a{sv}") < 0) return std::nullopt;
        ++count;
    }
    // Leaves the array and then the variant, so that the reader stands just behind the value when
    // readChange() goes on.
    sd_bus_message_exit_container(m);
    sd_bus_message_exit_container(m);
    return count;
}

// The changes a PropertiesChanged of `wanted` announces. An ActiveProfile
// that was only invalidated sets `askProfile` (the value must be asked for).
PowerProfilesClient::Change readChange(sd_bus_message* m, const char* wanted, bool& askProfile) {
    // The signal carries an interface name, a dictionary of new values and a list of names sent
    // without values, read here in that order. An early return hands back whatever was gathered up
    // to then.
    PowerProfilesClient::Change change;
    askProfile = false;
    const char* interface = nullptr;
    if (sd_bus_message_read(m, "s", &interface) < 0 || std::string(interface) != wanted) return change;
    if (sd_bus_message_enter_container(m, 'a', "{sv}") < 0) return change;
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
        const char* name = nullptr;
        if (sd_bus_message_read(m, "s", &name) < 0) return change;
        const std::string property = name;
        const char* text = nullptr;
        // A known property whose value is not a string fails this read and falls through to the
        // skip at the end of the chain.
        if (property == "ActiveProfile" && sd_bus_message_read(m, "v", "s", &text) >= 0) {
            change.activeProfile = text;
        } else if (property == "PerformanceDegraded" && sd_bus_message_read(m, "v", "s", &text) >= 0) {
            change.performanceDegraded = text;
        } else if (property == "ActiveProfileHolds") {
            change.holds = readHoldCount(m);
        } else if (sd_bus_message_skip(m, "v") < 0) {
            return change;
        }
        // The entry must be left before the next one can be entered.
        sd_bus_message_exit_container(m);
    }
    sd_bus_message_exit_container(m);
    // sd-bus allocates both the list and its strings for the caller, so each string is freed in
    // the loop and the list after it. A value already found in the dictionary makes asking for
    // ActiveProfile needless.
    char** invalidated = nullptr;
    if (sd_bus_message_read_strv(m, &invalidated) >= 0 && invalidated) {
        for (char** n = invalidated; *n; ++n) {
            if (std::string(*n) == "ActiveProfile" && !change.activeProfile) askProfile = true;
            free(*n);
        }
        free(invalidated);
    }
    return change;
}
}  // namespace

// Held by shared pointer, by the client and by its signal callbacks, so that both sides agree on
// one name. The mutex guards the choice when they look it up at the same time.
class PowerProfilesClient::Resolver {
public:
    explicit Resolver(DbusConnection& bus) : bus_(bus) {}
    // The name that answers, or nullptr with `error` set.
    const Name* get(std::string& error) {
        std::lock_guard lock(mutex_);
        // A found name is kept for good and the bus is not asked again. A failed lookup is not
        // remembered, so a daemon that starts later is found by a later call.
        if (found_) return found_;
        for (const Name& name : kNames) {
            if (bus_.serviceExists(name.service, error)) return found_ = &name;
        }
        // Replaces the text left by the last lookup with one that names both services.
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

// The first step of each request: it records the lookup's outcome, so a missing daemon shows up as
// that request's error.
const PowerProfilesClient::Name* PowerProfilesClient::name() {
    std::string error;
    const Name* found = resolver_->get(error);
    record(found != nullptr, error);
    return found;
}

bool PowerProfilesClient::available() { return name() != nullptr; }

// An empty list stands for a missing daemon or a failed read as well as for a daemon that lists no
// profiles.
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
            // Entering a container gives a positive number on success, 0 at the end of the array
            // and a negative errno on failure. r therefore ends both loops and doubles as the
            // callback's result, 0 after a complete read.
            while (r >= 0 && (r = sd_bus_message_enter_container(m, 'a', "{sv}")) > 0) {
                while ((r = sd_bus_message_enter_container(m, 'e', "sv")) > 0) {
                    const char* key = nullptr;
                    const char* profile = nullptr;
                    if ((r = sd_bus_message_read(m, "s", &key)) < 0) return r;
                    // The other keys of a profile's dictionary are skipped, as is a "Profile" that
                    // is not a string. The name is copied into the list because its text belongs
                    // to the message.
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
    // Names gathered before an error are dropped, so the caller does not get a partial list.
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

std::optional<size_t> PowerProfilesClient::holdCount() {
    const Name* n = name();
    if (!n) return std::nullopt;
    std::optional<size_t> count;
    std::string error;
    bool ok = bus_.getProperty(
        n->service, n->path, n->interface, "ActiveProfileHolds",
        [&](sd_bus_message* m) {
            count = readHoldCount(m);
            // An unreadable value is turned into an error code, so that it is recorded as a
            // failure and not taken for zero holds.
            return count ? 0 : -EBADMSG;
        },
        error);
    if (!record(ok, error)) return std::nullopt;
    return count;
}

std::optional<std::string> PowerProfilesClient::performanceDegraded() {
    const Name* n = name();
    if (!n) return std::nullopt;
    return stringProperty(n->service, n->path, n->interface, "PerformanceDegraded");
}

// The cookie identifies this hold: releaseProfile() takes it to end the hold, and
// onProfileReleased() reports it when the daemon signals a release.
std::optional<uint32_t> PowerProfilesClient::holdProfile(const std::string& profile, const std::string& reason) {
    const Name* n = name();
    if (!n) return std::nullopt;
    uint32_t cookie = 0;
    std::string error;
    bool ok = bus_.call(
        n->service, n->path, n->interface, "HoldProfile",
        [&](sd_bus_message* m) { return sd_bus_message_append(m, "sss", profile.c_str(), reason.c_str(), kApplicationId); },
        [&](sd_bus_message* m) { return sd_bus_message_read(m, "u", &cookie); }, error);
    if (!record(ok, error)) return std::nullopt;
    return cookie;
}

bool PowerProfilesClient::releaseProfile(uint32_t cookie) {
    // The resolver keeps its choice, so the release goes to the same name that issued the cookie.
    const Name* n = name();
    if (!n) return false;
    std::string error;
    bool ok = bus_.call(
        n->service, n->path, n->interface, "ReleaseProfile",
        [&](sd_bus_message* m) { return sd_bus_message_append(m, "u", cookie); }, nullptr, error);
    return record(ok, error);
}

void PowerProfilesClient::onChanged(std::function<void(const Change&)> handler) {
    // Watch both names: the daemon may start after this. A daemon that owns
    // both announces each change under both; only the one in use is heard.
    auto shared = std::make_shared<std::function<void(const Change&)>>(std::move(handler));
    // Both subscriptions share one handler object and capture the resolver instead of this client,
    // so the callbacks do not depend on the client's own members.
    for (const Name& candidate : kNames) {
        const Name* self = &candidate;
        bus_.onSignal(candidate.service, candidate.path, kProperties, "PropertiesChanged",
                      [self, shared, resolver = resolver_](sd_bus_message* m) {
                          bool askProfile = false;
                          Change change = readChange(m, self->interface, askProfile);
                          // Changes to other properties end here, before the resolver is asked,
                          // since its lookup may need the bus.
                          if (!change.activeProfile && !change.holds && !change.performanceDegraded && !askProfile)
                              return;
                          std::string error;
                          // The first signal may be what settles the name. After that, a change
                          // announced under both names reaches the handler once, because only one
                          // entry's address matches.
                          if (resolver->get(error) != self) return;
                          if (askProfile) {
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
                              // If the query fails, the handler still runs, with activeProfile
                              // left empty.
                              if (ok) change.activeProfile = value;
                          }
                          (*shared)(change);
                      });
    }
}

void PowerProfilesClient::onProfileReleased(std::function<void(uint32_t cookie)> handler) {
    auto shared = std::make_shared<std::function<void(uint32_t)>>(std::move(handler));
    for (const Name& candidate : kNames) {
        const Name* self = &candidate;
        // This signal comes from the daemon's own interface, unlike the property changes. The same
        // address check keeps a release announced under both names from being reported twice.
        bus_.onSignal(candidate.service, candidate.path, candidate.interface, "ProfileReleased",
                      [self, shared, resolver = resolver_](sd_bus_message* m) {
                          uint32_t cookie = 0;
                          if (sd_bus_message_read(m, "u", &cookie) < 0) return;
                          std::string error;
                          if (resolver->get(error) != self) return;
                          (*shared)(cookie);
                      });
    }
}

}  // namespace nelvo
