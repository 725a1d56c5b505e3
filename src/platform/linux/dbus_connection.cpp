/*
 * Owns one sd-bus connection and the thread that waits on it. Matching signals reach dispatch,
 * which queues them in pending_; run takes that queue over, checks the senders and calls the
 * handlers with mutex_ released. Method calls use the same connection from the caller's thread
 * under mutex_, then queue the signals that arrived meanwhile and wake the thread through an
 * eventfd. Matches stay until the destructor, because queued entries point to them.
 */
#include "platform/linux/dbus_connection.h"

#include <errno.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/eventfd.h>
#include <systemd/sd-bus.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

namespace nelvo {

// sd-bus and the queued entries hold this object's address, so each one is allocated on its own
// and stays put while matches_ grows.
struct DbusConnection::Match {
    DbusConnection* owner;
    std::string sender;  // well-known name whose owner alone may send; empty for anyone
    SignalHandler handler;
    sd_bus_slot* slot = nullptr;
};

namespace {

constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";

// A value in a match rule: quoted, with a quote written as '\'' (the rule
// language has no other escape).
std::string quoted(const std::string& value) {
    std::string out = "'";
    for (char c : value) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

// An empty part is left out of the rule and so matches anything.
std::string matchRule(const std::string& sender, const std::string& path, const std::string& interface,
                      const std::string& member, const std::string& arg0) {
    std::string rule = "type='signal'";
    if (!sender.empty()) rule += ",sender=" + quoted(sender);
    if (!path.empty()) {
        // "/org/bluez/" becomes path_namespace='/org/bluez', which covers that object and those
        // below it. A lone "/" stays an exact path.
        if (path.size() > 1 && path.back() == '/') rule += ",path_namespace=" + quoted(path.substr(0, path.size() - 1));
        else rule += ",path=" + quoted(path);
    }
    if (!interface.empty()) rule += ",interface=" + quoted(interface);
    if (!member.empty()) rule += ",member=" + quoted(member);
    if (!arg0.empty()) rule += ",arg0=" + quoted(arg0);
    return rule;
}

std::string describe(int result, const sd_bus_error& error) {
    if (sd_bus_error_is_set(&error)) {
        std::string text = error.name;
        if (error.message && *error.message) text += std::string(": ") + error.message;
        return text;
    }
    // sd-bus reports failures as negative errno values, so the sign is turned for strerror.
    return strerror(result < 0 ? -result : result);
}

// The bus address the usual environment variables or defaults name.
std::string busAddress(bool system) {
    const char* address = getenv(system ? "DBUS_SYSTEM_BUS_ADDRESS" : "DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return address;
    if (system) return "unix:path=/run/dbus/system_bus_socket";
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    // The empty address makes open return nullptr.
    if (!runtime || !*runtime) return {};
    return std::string("unix:path=") + runtime + "/bus";
}

// The deadline from sd_bus_get_timeout is an absolute time on this same clock, so the two can be
// subtracted.
uint64_t monotonicUsec() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1'000'000 + static_cast<uint64_t>(now.tv_nsec) / 1000;
}

}  // namespace

std::unique_ptr<DbusConnection> DbusConnection::openSystem() { return open(true); }
std::unique_ptr<DbusConnection> DbusConnection::openSession() { return open(false); }

std::unique_ptr<DbusConnection> DbusConnection::open(bool system) {
    // Built by hand rather than with sd_bus_open_system/user so that the
    // greeting, too, waits no longer than a method call.
    std::string address = busAddress(system);
    if (address.empty()) return nullptr;
    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) < 0) return nullptr;
    // The address and the client role must be set before the bus is started; the chain stops at
    // the first step that fails.
    bool ok = sd_bus_set_address(bus, address.c_str()) >= 0 && sd_bus_set_bus_client(bus, 1) >= 0 &&
              sd_bus_set_trusted(bus, 0) >= 0 && sd_bus_set_method_call_timeout(bus, kCallTimeoutUsec) >= 0 &&
              sd_bus_start(bus) >= 0;
    const char* unique = nullptr;
    // The reply to the greeting: a socket nobody serves fails here, not at the first call.
    if (!ok || sd_bus_get_unique_name(bus, &unique) < 0) {
        sd_bus_flush_close_unref(bus);
        return nullptr;
    }
    // From here the object owns the bus, so the early return below also closes it through the
    // destructor. The constructor is private, which rules out make_unique.
    std::unique_ptr<DbusConnection> connection(new DbusConnection(bus));
    if (connection->wakeFd_ < 0) return nullptr;
    return connection;
}

DbusConnection::DbusConnection(sd_bus* bus) : bus_(bus) {
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Started in the body, when all members are initialized, since run uses them at once. Without
    // an eventfd no thread starts and open discards the object.
    if (wakeFd_ >= 0) thread_ = std::thread([this] { run(); });
}

DbusConnection::~DbusConnection() {
    {
        std::lock_guard lock(mutex_);
        // Set before the wake, so the thread finds it when poll returns.
        stopping_ = true;
    }
    wake();
    // The thread must be gone before the messages, slots and bus it uses are released. A thread
    // cannot join itself, so a handler must not destroy the connection.
    if (thread_.joinable()) thread_.join();
    for (auto& pending : pending_) sd_bus_message_unref(pending.message);
    for (auto& match : matches_) sd_bus_slot_unref(match->slot);
    sd_bus_flush_close_unref(bus_);
    if (wakeFd_ >= 0) close(wakeFd_);
}

// An eventfd adds up what is written, so several wakes before the next read merge into one.
void DbusConnection::wake() {
    uint64_t one = 1;
    if (wakeFd_ >= 0) (void)!write(wakeFd_, &one, sizeof one);
}

void DbusConnection::onSignal(std::string sender, std::string path, std::string interface, std::string member,
                              SignalHandler handler) {
    // Built first, because the next line moves sender away.
    std::string rule = matchRule(sender, path, interface, member, {});
    auto match = std::make_unique<Match>(Match{this, std::move(sender), std::move(handler)});
    std::lock_guard lock(mutex_);
    // sd-bus gets the raw pointer; moving the unique_ptr into matches_ afterwards leaves the Match
    // at the same address. If the rule is refused, the Match is freed on return.
    if (sd_bus_add_match(bus_, &match->slot, rule.c_str(), &DbusConnection::dispatch, match.get()) >= 0)
        matches_.push_back(std::move(match));
}

void DbusConnection::onPropertiesChanged(std::string sender, std::string path, std::string interface,
                                         PropertiesHandler handler) {
    // arg0 (the interface) lets the bus drop the other interfaces' changes.
    std::string rule = matchRule(sender, path, kPropertiesInterface, "PropertiesChanged", interface);
    // Adapts the raw signal to a list of names: the changed properties come with values, which are
    // skipped, and the invalidated ones come as plain strings. A message that breaks off in the
    // changed part never reaches the handler.
    auto names = [interface, handler = std::move(handler)](sd_bus_message* m) {
        const char* changedInterface = nullptr;
        if (sd_bus_message_read(m, "s", &changedInterface) < 0 || interface != changedInterface) return;
        std::vector<std::string> changed;
        if (sd_bus_message_enter_container(m, 'a', "{sv}") < 0) return;
        while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
            const char* name = nullptr;
            if (sd_bus_message_read(m, "s", &name) < 0 || sd_bus_message_skip(m, "v") < 0) return;
            changed.emplace_back(name);
            sd_bus_message_exit_container(m);
        }
        sd_bus_message_exit_container(m);
        char** invalidated = nullptr;
        // sd_bus_message_read_strv allocates the array and each string, so both are freed here
        // after copying.
        if (sd_bus_message_read_strv(m, &invalidated) >= 0 && invalidated) {
            for (char** name = invalidated; *name; ++name) {
                changed.emplace_back(*name);
                free(*name);
            }
            free(invalidated);
        }
        if (!changed.empty()) handler(changed);
    };
    auto match = std::make_unique<Match>(Match{this, std::move(sender), std::move(names)});
    std::lock_guard lock(mutex_);
    if (sd_bus_add_match(bus_, &match->slot, rule.c_str(), &DbusConnection::dispatch, match.get()) >= 0)
        matches_.push_back(std::move(match));
}

// Runs inside sd_bus_process, under the mutex: only queues the message.
int DbusConnection::dispatch(sd_bus_message* message, void* userdata, sd_bus_error*) {
    auto* match = static_cast<Match*>(userdata);
    // The extra reference keeps the message alive after sd-bus has finished with it. Each matching
    // entry takes its own, so each is released once.
    match->owner->pending_.push_back({match, sd_bus_message_ref(message)});
    // Zero lets sd-bus offer the message to the other matches as well.
    return 0;
}

// Under the mutex. The bus routes by well-known name only through match rules;
// a signal sent straight to us names no rule, so the sender is checked here.
bool DbusConnection::fromOwner(const std::string& wellKnown, const char* sender) {
    if (!sender) return false;
    auto known = owners_.find(wellKnown);
    // A known owner saves a round trip. A mismatch asks the bus again, since a restarted service
    // has a new unique name: with :1.5 stored and a signal from :1.9, the answer :1.9 replaces the
    // entry and the signal passes.
    if (known != owners_.end() && known->second == sender) return true;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const char* owner = nullptr;
    bool matches = false;
    if (sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "GetNameOwner", &error, &reply, "s", wellKnown.c_str()) >= 0 &&
        sd_bus_message_read(reply, "s", &owner) >= 0) {
        // owner points into the reply, so it is copied and compared before the release below.
        owners_[wellKnown] = owner;
        matches = strcmp(owner, sender) == 0;
    }
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    return matches;
}

void DbusConnection::run() {
    bool broken = false;
    for (;;) {
        std::vector<Pending> ready;
        // poll ignores a negative descriptor, so a broken connection leaves only the eventfd
        // watched and the thread can still be stopped.
        pollfd fds[2] = {{-1, 0, 0}, {wakeFd_, POLLIN, 0}};
        int timeoutMs = -1;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            int r = 0;
            // Repeated until nothing is left, because messages sd-bus has already read no longer
            // make the socket readable.
            while (!broken && (r = sd_bus_process(bus_, nullptr)) > 0) {
            }
            // A connection the peer closed stays readable for ever: stop watching it.
            if (r < 0) broken = true;
            // Leaves pending_ empty for new signals while this round works on its own list.
            ready.swap(pending_);
            std::erase_if(ready, [this](Pending& p) {
                if (p.match->sender.empty() || fromOwner(p.match->sender, sd_bus_message_get_sender(p.message)))
                    return false;
                sd_bus_message_unref(p.message);
                return true;
            });
            if (!broken) {
                fds[0].fd = sd_bus_get_fd(bus_);
                int events = sd_bus_get_events(bus_);
                fds[0].events = static_cast<short>(events < 0 ? 0 : events);
                // UINT64_MAX means sd-bus has no deadline, and timeoutMs then stays at -1, which
                // waits without limit.
                uint64_t until = 0;
                if (sd_bus_get_timeout(bus_, &until) >= 0 && until != UINT64_MAX) {
                    uint64_t now = monotonicUsec();
                    // Rounded up so that poll does not return just before the deadline and spin:
                    // 2,500 µs become 3 ms. The cap of 60 s costs only an extra round.
                    timeoutMs = until <= now ? 0 : static_cast<int>(std::min<uint64_t>((until - now + 999) / 1000, 60'000));
                }
            }
        }
        if (!ready.empty()) {
            // mutex_ is not held here. It is not recursive, so a handler making a method call
            // would otherwise block on its own thread.
            for (auto& p : ready) {
                // Several handlers may share one message: each reads it from the start.
                sd_bus_message_rewind(p.message, 1);
                try {
                    p.match->handler(p.message);
                } catch (...) {
                    // A handler's failure must not end the thread every handler needs.
                }
            }
            // References are counted without atomics in sd-bus, so releasing them needs the mutex
            // again.
            std::lock_guard lock(mutex_);
            for (auto& p : ready) sd_bus_message_unref(p.message);
            continue;  // the handlers' calls may have queued more messages
        }
        // After an interruption revents still holds its initial 0, so the loop just starts over.
        // Any other error ends the thread.
        if (poll(fds, 2, timeoutMs) < 0 && errno != EINTR) return;
        if (fds[1].revents & POLLIN) {
            // Reading sets the counter back to 0; otherwise poll would return at once every time.
            uint64_t count = 0;
            (void)!read(wakeFd_, &count, sizeof count);
        }
    }
}

bool DbusConnection::call(const std::string& service, const std::string& path, const std::string& interface,
                          const std::string& member, const ArgumentWriter& arguments, const ReplyReader& reply,
                          std::string& error) {
    // Held until the reply has been read, so calls from several threads run one after another. The
    // argument writer and the reply reader run under it too and must not use this connection
    // themselves.
    std::lock_guard lock(mutex_);
    sd_bus_message* message = nullptr;
    sd_bus_message* answer = nullptr;
    sd_bus_error failure = SD_BUS_ERROR_NULL;
    int r = sd_bus_message_new_method_call(bus_, &message, service.c_str(), path.c_str(), interface.c_str(),
                                           member.c_str());
    // A writer that fails keeps the message from being sent, and its errno ends up in the error
    // text.
    if (r >= 0 && arguments) r = arguments(message);
    if (r >= 0) r = sd_bus_call(bus_, message, kCallTimeoutUsec, &failure, &answer);
    bool ok = r >= 0;
    if (ok && reply && reply(answer) < 0) {
        error = interface + "." + member + " on " + service + ": unexpected reply";
        ok = false;
    } else if (!ok) {
        error = interface + "." + member + " on " + service + ": " + describe(r, failure);
    }
    // The reply ends here, so a reader has to copy whatever it wants to keep.
    sd_bus_message_unref(answer);
    sd_bus_message_unref(message);
    sd_bus_error_free(&failure);
    // Signals that came in while waiting for the reply sit in sd-bus's queue,
    // not on the socket: hand them to the bus thread.
    size_t before = pending_.size();
    while (sd_bus_process(bus_, nullptr) > 0) {
    }
    // The bus thread may be asleep in poll with nothing left on the socket to wake it.
    if (pending_.size() > before) wake();
    return ok;
}

bool DbusConnection::getProperty(const std::string& service, const std::string& path, const std::string& interface,
                                 const std::string& name, const ReplyReader& reader, std::string& error) {
    bool ok = call(
        service, path, kPropertiesInterface, "Get",
        [&](sd_bus_message* m) { return sd_bus_message_append(m, "ss", interface.c_str(), name.c_str()); }, reader,
        error);
    // Puts the property in front of the text from call, which names only Get and the service, as
    // in "org.bluez.Adapter1.Powered: ...".
    if (!ok) error = interface + "." + name + ": " + error;
    return ok;
}

bool DbusConnection::setProperty(const std::string& service, const std::string& path, const std::string& interface,
                                 const std::string& name, const char* type, const ArgumentWriter& value,
                                 std::string& error) {
    bool ok = call(
        service, path, kPropertiesInterface, "Set",
        [&](sd_bus_message* m) {
            // Set takes the interface, the name and a variant. The variant's type has to be given
            // on opening, so the value writer must append exactly that type.
            int r = sd_bus_message_append(m, "ss", interface.c_str(), name.c_str());
            if (r >= 0) r = sd_bus_message_open_container(m, 'v', type);
            if (r >= 0) r = value(m);
            if (r >= 0) r = sd_bus_message_close_container(m);
            return r;
        },
        {}, error);
    if (!ok) error = interface + "." + name + ": " + error;
    return ok;
}

std::string DbusConnection::uniqueName() {
    std::lock_guard lock(mutex_);
    const char* name = nullptr;
    // Copied under the lock, since the name belongs to the bus object; empty when there is none.
    return sd_bus_get_unique_name(bus_, &name) >= 0 && name ? name : "";
}

// Both questions go to the bus itself, so asking does not start the service. The second is needed
// only when nobody owns the name yet.
bool DbusConnection::serviceExists(const std::string& name, std::string& error) {
    int owned = 0;
    if (!call(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
            [&](sd_bus_message* m) { return sd_bus_message_append(m, "s", name.c_str()); },
            [&](sd_bus_message* m) { return sd_bus_message_read(m, "b", &owned); }, error))
        return false;
    if (owned) return true;
    bool activatable = false;
    if (!call(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListActivatableNames", {},
            [&](sd_bus_message* m) {
                char** names = nullptr;
                int r = sd_bus_message_read_strv(m, &names);
                if (r < 0) return r;
                // The loop goes on after a hit, because every string still has to be freed.
                for (char** n = names; n && *n; ++n) {
                    if (name == *n) activatable = true;
                    free(*n);
                }
                free(names);
                return 0;
            },
            error))
        return false;
    // Both calls succeeded and left no text, so the reason is written here.
    if (!activatable) error = name + " is not on the bus";
    return activatable;
}

}  // namespace nelvo
