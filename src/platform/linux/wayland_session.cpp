/*
 * Turns a compositor's asynchronous events into plain answers for callers on other threads. A
 * caller posts a task, run() executes it on the connection's thread, and a listener or a sync
 * completes the shared Answer on which the caller sleeps. Heads and modes are gathered in objects
 * that only that thread touches, then copied whole under the mutex for callers to read. open()
 * sets up the connection before the thread starts, and the destructor joins the thread before any
 * remaining proxy is destroyed. The second half is the build without Wayland, where open() gives
 * null.
 */
#include "platform/linux/wayland_session.h"

#include "platform/ports/clock.h"

#ifdef NELVO_WAYLAND

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "ext-idle-notify-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"
#include "wlr-output-management-unstable-v1-client-protocol.h"
#include "wlr-output-power-management-unstable-v1-client-protocol.h"

namespace nelvo {

namespace {

// The answer to one change: pending until the compositor has replied.
struct Answer {
    // Written under Impl::mutex like the other two; the waiting caller reads ok and cancelled only
    // after it has seen done.
    bool done = false;
    bool ok = false;
    // Set only when the compositor drops a configuration as outdated, which makes
    // configureOutputs() try again. A plain refusal leaves it false and ends the call.
    bool cancelled = false;
};

// Compares the text, because the registry announces an interface as a string from the connection,
// not as a pointer to our own constant.
template <class Proxy>
bool named(const char* interface, const Proxy& wanted) {
    return std::strcmp(interface, wanted.name) == 0;
}

// The whole text must be a number above 0: "1.5" gives 1.5, while "1.5x" stops short of the end
// and gives 0, as do "" and "-1". from_chars ignores the locale, so the decimal sign is a point
// everywhere. 0 tells sendConfiguration() to send no scale.
double scaleOf(const std::string& text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value > 0 ? value : 0;
}

}  // namespace

// Listeners are registered with raw pointers to this object and to the structs below. Those
// structs are therefore held by unique_ptr, so that a growing vector never moves them.
struct WaylandSession::Impl {
    struct Head;
    struct Mode {
        zwlr_output_mode_v1* proxy = nullptr;
        WaylandMode data;
        // Lets the mode's "finished" event reach its head, to clear `current` and erase the mode
        // from the list.
        Head* head = nullptr;
    };
    struct Head {
        Impl* impl = nullptr;
        zwlr_output_head_v1* proxy = nullptr;
        // Its own modes and currentMode stay unfilled; publish() and sendConfiguration() fill them
        // in copies, from `modes` and `current` below.
        WaylandHead data;
        std::vector<std::unique_ptr<Mode>> modes;
        // A proxy and not an index, since erasing a finished mode would shift the indexes. Null
        // while no mode is current.
        zwlr_output_mode_v1* current = nullptr;
    };
    struct Output {
        // The registry's number for this global, the only thing a removal event gives to find the
        // output by.
        uint32_t name = 0;
        wl_output* proxy = nullptr;
    };
    struct Configuration {
        Impl* impl = nullptr;
        zwlr_output_configuration_v1* proxy = nullptr;
        std::vector<zwlr_output_configuration_head_v1*> heads;
        // Shared with the caller, who may give up waiting and return before the compositor
        // replies.
        std::shared_ptr<Answer> answer;
    };

    Impl(Clock& c, wl_display* d) : clock(c), display(d) {}

    Clock& clock;
    wl_display* display;
    // An eventfd that interrupts the endless poll in run(); post() and the destructor write to it.
    int wakeFd = -1;
    std::thread thread;

    // Also guards the fields of each Answer, which both a caller and our thread touch.
    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by mutex.
    bool stopping = false;
    // Set once by fail() and never cleared; from then on every wait fails and every query answers
    // as if nothing were offered.
    bool lost = false;
    bool ready = false;
    std::deque<std::function<void()>> tasks;
    Offers offered;
    bool idleWatched = false;
    bool idleNow = false;
    // Meaningful only while idleNow is true; a resume leaves the old value behind.
    uint32_t idleNoticedAt = 0;
    // Empty until the compositor's first complete description, and again after it ends output
    // management.
    std::optional<std::vector<WaylandHead>> published;

    // Our thread's alone (and the constructor's before it starts).
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    ext_idle_notifier_v1* notifier = nullptr;
    org_kde_kwin_idle* kdeIdle = nullptr;
    // At most one of this and kdeTimeout is set, as watchIdleness() picks a single protocol.
    ext_idle_notification_v1* notification = nullptr;
    org_kde_kwin_idle_timeout* kdeTimeout = nullptr;
    zwlr_output_power_manager_v1* powerManager = nullptr;
    zwlr_output_manager_v1* outputManager = nullptr;
    // Marks the description last received. A configuration carries it, so the compositor can tell
    // when the request rests on an older state.
    uint32_t serial = 0;
    std::vector<Output> wlOutputs;
    std::vector<std::unique_ptr<Head>> heads;
    std::vector<std::unique_ptr<Configuration>> configurations;
    struct PendingSync {
        Impl* impl = nullptr;
        wl_callback* callback = nullptr;
        std::function<void()> then;
    };
    std::vector<std::unique_ptr<PendingSync>> syncs;

    // ---- the thread ----

    void post(std::function<void()> task) {
        {
            // The task is queued before the write, so the woken thread finds it. The lock ends
            // first, so the thread does not wake only to wait for it.
            std::lock_guard lock(mutex);
            tasks.push_back(std::move(task));
        }
        // An eventfd takes exactly eight bytes and adds them to a counter. Several posts may merge
        // into one wake-up, which loses nothing because run() takes the whole queue at once.
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFd, &one, sizeof one);
    }

    // Called as the thread ends. The notification lets waiting callers return false at once
    // instead of sleeping out their limit.
    void fail() {
        std::lock_guard lock(mutex);
        lost = true;
        changed.notify_all();
    }

    // Each round runs the posted tasks, dispatches queued events, flushes requests, sleeps in
    // poll, reads and dispatches again. Requests made by a callback in the last step go out with
    // the next round's flush.
    void run() {
        const int fd = wl_display_get_fd(display);
        for (;;) {
            std::deque<std::function<void()>> due;
            {
                // The tasks are swapped out and run without the lock, because they take the mutex
                // themselves and it is not recursive. Stopping leaves the loop without marking the
                // connection lost.
                std::lock_guard lock(mutex);
                if (stopping) break;
                due.swap(tasks);
            }
            for (auto& task : due) task();
            // prepare_read refuses while events are still queued, so they are dispatched until the
            // queue is empty. Once it succeeds, each path must end in read_events or cancel_read,
            // or the read stays announced.
            while (wl_display_prepare_read(display) != 0) {
                if (wl_display_dispatch_pending(display) < 0) return fail();
            }
            bool wantWrite = false;
            if (wl_display_flush(display) < 0) {
                // EAGAIN means that the socket's buffer is full, not that the connection broke.
                // Polling for POLLOUT as well wakes us when there is room, and the next round
                // flushes the rest.
                if (errno != EAGAIN) {
                    wl_display_cancel_read(display);
                    return fail();
                }
                wantWrite = true;
            }
            pollfd fds[2] = {{fd, static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0}, {wakeFd, POLLIN, 0}};
            // No timeout: only the compositor, room to write or wakeFd ends the sleep. After a
            // signal n is -1, so the revents are not looked at and the announced read is cancelled
            // below.
            const int n = ::poll(fds, 2, -1);
            if (n < 0 && errno != EINTR) {
                wl_display_cancel_read(display);
                return fail();
            }
            // A hang-up or error is read too, so that read_events reports the failure. Waking only
            // for wakeFd or for writing must not read, hence the cancel.
            if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
                if (wl_display_read_events(display) < 0) return fail();
            } else {
                wl_display_cancel_read(display);
            }
            if (n > 0 && (fds[1].revents & POLLIN)) {
                // Reading sets the counter back to 0; otherwise poll would return at once in every
                // later round.
                uint64_t count = 0;
                [[maybe_unused]] const ssize_t r = ::read(wakeFd, &count, sizeof count);
            }
            if (wl_display_dispatch_pending(display) < 0) return fail();
        }
    }

    // Calls `then` on our thread once the compositor has handled every
    // request sent before.
    void sync(std::function<void()> then) {
        static const wl_callback_listener listener = {[](void* data, wl_callback* callback, uint32_t) {
            auto* pending = static_cast<PendingSync*>(data);
            Impl* impl = pending->impl;
            // Taken out before the erase, which destroys `pending` and the function in it. It runs
            // last because it may call sync() again and so add to the same vector.
            std::function<void()> then = std::move(pending->then);
            wl_callback_destroy(callback);
            std::erase_if(impl->syncs, [&](const std::unique_ptr<PendingSync>& p) { return p.get() == pending; });
            then();
        }};
        auto pending = std::make_unique<PendingSync>();
        pending->impl = this;
        pending->then = std::move(then);
        pending->callback = wl_display_sync(display);
        wl_callback_add_listener(pending->callback, &listener, pending.get());
        // Moving the unique_ptr leaves the object where it is, so the address given to the
        // listener stays right.
        syncs.push_back(std::move(pending));
    }

    // ---- what the compositor offers ----

    void global(uint32_t name, const char* interface, uint32_t version) {
        // The first seat counts and later ones are passed over, as with each manager below;
        // outputs are all kept. Everything is bound at version 1, so events added in later
        // versions do not arrive.
        if (named(interface, wl_seat_interface) && !seat) {
            seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        } else if (named(interface, wl_output_interface)) {
            // Bound without a listener, since the output serves only as the argument that asks for
            // its power control.
            wlOutputs.push_back({name, static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1))});
        } else if (named(interface, ext_idle_notifier_v1_interface) && !notifier) {
            notifier = static_cast<ext_idle_notifier_v1*>(
                wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
        } else if (named(interface, org_kde_kwin_idle_interface) && !kdeIdle) {
            kdeIdle = static_cast<org_kde_kwin_idle*>(wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
        } else if (named(interface, zwlr_output_power_manager_v1_interface) && !powerManager) {
            powerManager = static_cast<zwlr_output_power_manager_v1*>(
                wl_registry_bind(registry, name, &zwlr_output_power_manager_v1_interface, 1));
            // The proxy belongs to our thread, but `offered` is read by callers, so only that
            // needs the lock.
            std::lock_guard lock(mutex);
            offered.outputPower = zwlr_output_power_manager_v1_interface.name;
        } else if (named(interface, zwlr_output_manager_v1_interface) && !outputManager) {
            outputManager = static_cast<zwlr_output_manager_v1*>(
                wl_registry_bind(registry, name, &zwlr_output_manager_v1_interface, 1));
            zwlr_output_manager_v1_add_listener(outputManager, &kManagerListener, this);
            std::lock_guard lock(mutex);
            offered.outputs = zwlr_output_manager_v1_interface.name;
        }
        (void)version;
    }

    void globalRemoved(uint32_t name) {
        // Removals of any global arrive here, and a number that is no output's is ignored.
        auto it = std::find_if(wlOutputs.begin(), wlOutputs.end(), [&](const Output& o) { return o.name == name; });
        if (it == wlOutputs.end()) return;
        wl_output_destroy(it->proxy);
        wlOutputs.erase(it);
    }

    static constexpr wl_registry_listener kRegistryListener = {
        [](void* data, wl_registry*, uint32_t name, const char* interface, uint32_t version) {
            static_cast<Impl*>(data)->global(name, interface, version);
        },
        [](void* data, wl_registry*, uint32_t name) { static_cast<Impl*>(data)->globalRemoved(name); }};

    // ---- keyboard and pointer idleness ----

    void heardIdle(bool idle) {
        // Both idle protocols end here. The tick is taken when the notice arrives, which is about
        // kIdleNoticeMs after the last input; lastInputTick() subtracts that again.
        std::lock_guard lock(mutex);
        idleNow = idle;
        if (idle) idleNoticedAt = clock.tickCount();
    }

    static constexpr ext_idle_notification_v1_listener kNotificationListener = {
        [](void* data, ext_idle_notification_v1*) { static_cast<Impl*>(data)->heardIdle(true); },
        [](void* data, ext_idle_notification_v1*) { static_cast<Impl*>(data)->heardIdle(false); }};
    static constexpr org_kde_kwin_idle_timeout_listener kKdeTimeoutListener = {
        [](void* data, org_kde_kwin_idle_timeout*) { static_cast<Impl*>(data)->heardIdle(true); },
        [](void* data, org_kde_kwin_idle_timeout*) { static_cast<Impl*>(data)->heardIdle(false); }};

    // Runs from the first sync in open(), when the registry has listed its globals, so the choice
    // does not depend on the order they came in. Without a seat or a protocol, offered.idle stays
    // empty.
    void watchIdleness() {
        if (!seat) return;
        std::string protocol;
        if (notifier) {
            notification = ext_idle_notifier_v1_get_idle_notification(notifier, kIdleNoticeMs, seat);
            ext_idle_notification_v1_add_listener(notification, &kNotificationListener, this);
            protocol = ext_idle_notifier_v1_interface.name;
        } else if (kdeIdle) {
            // Same arguments as the other protocol's request but in another order: seat first,
            // then the timeout.
            kdeTimeout = org_kde_kwin_idle_get_idle_timeout(kdeIdle, seat, kIdleNoticeMs);
            org_kde_kwin_idle_timeout_add_listener(kdeTimeout, &kKdeTimeoutListener, this);
            protocol = org_kde_kwin_idle_interface.name;
        } else {
            return;
        }
        // idleNow is still false here, so the user counts as active until the first idle notice.
        std::lock_guard lock(mutex);
        offered.idle = protocol;
        idleWatched = true;
    }

    // ---- the outputs' layout ----

    void publish() {
        // Built without the lock from data that is our thread's alone; only the exchange at the
        // end is guarded, so callers see a whole description or the previous one.
        std::vector<WaylandHead> snapshot;
        for (const auto& head : heads) {
            WaylandHead h = head->data;
            h.modes.clear();
            h.currentMode = -1;
            for (const auto& mode : head->modes) {
                // The index is the count before the push: if the second of three modes is current,
                // one mode is already in and currentMode becomes 1. It stays -1 when no mode
                // matches.
                if (mode->proxy == head->current) h.currentMode = static_cast<int>(h.modes.size());
                h.modes.push_back(mode->data);
            }
            snapshot.push_back(std::move(h));
        }
        std::lock_guard lock(mutex);
        published = std::move(snapshot);
        changed.notify_all();
    }

    static Mode* modeOf(void* data) { return static_cast<Mode*>(data); }
    static Head* headOf(void* data) { return static_cast<Head*>(data); }

    // Functions stand in the protocol's event order: size, refresh, preferred, finished.
    static constexpr zwlr_output_mode_v1_listener kModeListener = {
        [](void* data, zwlr_output_mode_v1*, int32_t width, int32_t height) {
            modeOf(data)->data.width = width;
            modeOf(data)->data.height = height;
        },
        [](void* data, zwlr_output_mode_v1*, int32_t refresh) { modeOf(data)->data.refreshMhz = refresh; },
        [](void* data, zwlr_output_mode_v1*) { modeOf(data)->data.preferred = true; },
        [](void* data, zwlr_output_mode_v1* proxy) {
            // Read first, because the erase below frees the Mode that `data` points to. `current`
            // is cleared so that it does not keep the address of a destroyed proxy.
            Head* head = modeOf(data)->head;
            if (head->current == proxy) head->current = nullptr;
            zwlr_output_mode_v1_destroy(proxy);
            std::erase_if(head->modes, [&](const std::unique_ptr<Mode>& m) { return m->proxy == proxy; });
        }};

    // In the protocol's event order: name, description, physical size, mode, enabled, current
    // mode, position, transform, scale, finished.
    static constexpr zwlr_output_head_v1_listener kHeadListener = {
        [](void* data, zwlr_output_head_v1*, const char* name) { headOf(data)->data.name = name; },
        [](void*, zwlr_output_head_v1*, const char*) {},       // description
        [](void*, zwlr_output_head_v1*, int32_t, int32_t) {},  // physical size
        [](void* data, zwlr_output_head_v1*, zwlr_output_mode_v1* proxy) {
            auto mode = std::make_unique<Mode>();
            mode->proxy = proxy;
            mode->head = headOf(data);
            // The listener is attached inside the event that announces the mode, before any of the
            // mode's own events can be dispatched.
            zwlr_output_mode_v1_add_listener(proxy, &kModeListener, mode.get());
            headOf(data)->modes.push_back(std::move(mode));
        },
        [](void* data, zwlr_output_head_v1*, int32_t enabled) {
            headOf(data)->data.enabled = enabled != 0;
            if (!enabled) headOf(data)->current = nullptr;
        },
        [](void* data, zwlr_output_head_v1*, zwlr_output_mode_v1* mode) { headOf(data)->current = mode; },
        [](void* data, zwlr_output_head_v1*, int32_t x, int32_t y) {
            headOf(data)->data.x = x;
            headOf(data)->data.y = y;
        },
        [](void* data, zwlr_output_head_v1*, int32_t transform) { headOf(data)->data.transform = transform; },
        [](void* data, zwlr_output_head_v1*, wl_fixed_t scale) { headOf(data)->data.scale = wl_fixed_to_double(scale); },
        [](void* data, zwlr_output_head_v1* proxy) {
            // Saved before the erase frees the head. The modes' proxies go first, since their
            // structs vanish with the head.
            Impl* impl = headOf(data)->impl;
            for (auto& mode : headOf(data)->modes) zwlr_output_mode_v1_destroy(mode->proxy);
            zwlr_output_head_v1_destroy(proxy);
            std::erase_if(impl->heads, [&](const std::unique_ptr<Head>& h) { return h->proxy == proxy; });
        },
        // Later versions' events (make, model, serial number, adaptive sync,
        // colour format): never sent at the version bound.
        [](void*, zwlr_output_head_v1*, const char*) {},
        [](void*, zwlr_output_head_v1*, const char*) {},
        [](void*, zwlr_output_head_v1*, const char*) {},
        [](void*, zwlr_output_head_v1*, uint32_t) {},
        [](void*, zwlr_output_head_v1*, uint32_t) {}};

    // The events are head, done and finished.
    static constexpr zwlr_output_manager_v1_listener kManagerListener = {
        [](void* data, zwlr_output_manager_v1*, zwlr_output_head_v1* proxy) {
            Impl* impl = static_cast<Impl*>(data);
            auto head = std::make_unique<Head>();
            head->impl = impl;
            head->proxy = proxy;
            zwlr_output_head_v1_add_listener(proxy, &kHeadListener, head.get());
            impl->heads.push_back(std::move(head));
        },
        [](void* data, zwlr_output_manager_v1*, uint32_t serial) {
            Impl* impl = static_cast<Impl*>(data);
            // "done" closes a batch of changes, so publishing here and not on each event never
            // shows a half-updated layout.
            impl->serial = serial;
            impl->publish();
        },
        [](void* data, zwlr_output_manager_v1* proxy) {
            Impl* impl = static_cast<Impl*>(data);
            zwlr_output_manager_v1_destroy(proxy);
            // Null makes sendConfiguration() refuse and keeps release() from destroying the
            // manager twice.
            impl->outputManager = nullptr;
            std::lock_guard lock(impl->mutex);
            impl->published.reset();
            impl->offered.outputs.clear();
        }};

    void answered(Configuration* configuration, bool ok, bool cancelled) {
        {
            // The lock covers only the answer; the proxies and the list that follow are our
            // thread's alone.
            std::lock_guard lock(mutex);
            configuration->answer->done = true;
            configuration->answer->ok = ok;
            configuration->answer->cancelled = cancelled;
            changed.notify_all();
        }
        for (auto* head : configuration->heads) zwlr_output_configuration_head_v1_destroy(head);
        zwlr_output_configuration_v1_destroy(configuration->proxy);
        // Frees the configuration, so the listeners must not touch it after this call. The Answer
        // lives on in the caller's share.
        std::erase_if(configurations, [&](const std::unique_ptr<Configuration>& c) { return c.get() == configuration; });
    }

    // In the protocol's order: succeeded, failed, cancelled.
    static constexpr zwlr_output_configuration_v1_listener kConfigurationListener = {
        [](void* data, zwlr_output_configuration_v1*) {
            auto* c = static_cast<Configuration*>(data);
            c->impl->answered(c, true, false);
        },
        [](void* data, zwlr_output_configuration_v1*) {
            auto* c = static_cast<Configuration*>(data);
            c->impl->answered(c, false, false);
        },
        [](void* data, zwlr_output_configuration_v1*) {
            auto* c = static_cast<Configuration*>(data);
            c->impl->answered(c, false, true);
        }};

    // On our thread: one configuration sent, its answer to `answer`.
    void sendConfiguration(const std::vector<std::string>& off, const std::vector<OutputLayout>& on,
                           std::shared_ptr<Answer> answer) {
        // Ends the wait with ok and cancelled still false, so the caller gets false at once and
        // does not try again.
        const auto refuse = [&] {
            std::lock_guard lock(mutex);
            answer->done = true;
            changed.notify_all();
        };
        if (!outputManager) return refuse();
        // All names are checked before anything is created, so a refusal leaves no half-built
        // configuration behind.
        const auto known = [&](const std::string& name) {
            return std::any_of(heads.begin(), heads.end(), [&](const auto& h) { return h->data.name == name; });
        };
        for (const std::string& name : off) {
            if (!known(name)) return refuse();
        }
        for (const OutputLayout& layout : on) {
            if (!known(layout.name)) return refuse();
        }
        auto configuration = std::make_unique<Configuration>();
        configuration->impl = this;
        configuration->answer = answer;
        configuration->proxy = zwlr_output_manager_v1_create_configuration(outputManager, serial);
        zwlr_output_configuration_v1_add_listener(configuration->proxy, &kConfigurationListener, configuration.get());
        // Every head must appear in a configuration, or the protocol treats it as an error. With A
        // and B on, C off, and only A named in `off`, A is disabled, B is enabled with its present
        // layout and C is disabled again. A name in both lists is switched off.
        for (const auto& head : heads) {
            const bool switchOff = std::find(off.begin(), off.end(), head->data.name) != off.end();
            auto wanted = std::find_if(on.begin(), on.end(), [&](const OutputLayout& l) { return l.name == head->data.name; });
            if (switchOff || (wanted == on.end() && !head->data.enabled)) {
                zwlr_output_configuration_v1_disable_head(configuration->proxy, head->proxy);
                continue;
            }
            // The layout wanted, or the one the head has: every property sent,
            // so that the compositor changes nothing it was not asked to.
            WaylandHead now = head->data;
            // Copied in the same order as head->modes, so the index modeForLayout() returns also
            // finds the proxy.
            for (size_t i = 0; i < head->modes.size(); ++i) {
                now.modes.push_back(head->modes[i]->data);
                if (head->modes[i]->proxy == head->current) now.currentMode = static_cast<int>(i);
            }
            const OutputLayout layout = wanted != on.end() ? *wanted : layoutOfHead(now);
            zwlr_output_configuration_head_v1* ch =
                zwlr_output_configuration_v1_enable_head(configuration->proxy, head->proxy);
            configuration->heads.push_back(ch);
            // With -1 no mode is sent; an unknown rotation word or an unreadable scale is likewise
            // left out below.
            if (const int mode = modeForLayout(now, layout); mode >= 0)
                zwlr_output_configuration_head_v1_set_mode(ch, head->modes[static_cast<size_t>(mode)]->proxy);
            zwlr_output_configuration_head_v1_set_position(ch, layout.x, layout.y);
            if (const int transform = transformOfRotation(layout.rotation); transform >= 0)
                zwlr_output_configuration_head_v1_set_transform(ch, transform);
            // The protocol carries scales in steps of 1/256: 1.5 travels as 384.
            if (const double scale = scaleOf(layout.scale); scale > 0)
                zwlr_output_configuration_head_v1_set_scale(ch, wl_fixed_from_double(scale));
        }
        zwlr_output_configuration_v1_apply(configuration->proxy);
        configurations.push_back(std::move(configuration));
    }

    // ---- every output's power ----

    // One output's power control while a switch is under way: the mode the
    // compositor last reported, and whether it gave up on the control.
    struct PowerControl {
        zwlr_output_power_v1* proxy = nullptr;
        // Empty until the first report, and an empty value equals no mode, so a silent output
        // never counts as switched.
        std::optional<uint32_t> mode;
        bool failed = false;
    };
    using PowerControls = std::vector<std::unique_ptr<PowerControl>>;

    static constexpr zwlr_output_power_v1_listener kPowerListener = {
        [](void* data, zwlr_output_power_v1*, uint32_t mode) { static_cast<PowerControl*>(data)->mode = mode; },
        [](void* data, zwlr_output_power_v1*) { static_cast<PowerControl*>(data)->failed = true; },
        [](void*, zwlr_output_power_v1*, uint32_t) {}};  // brightness (version 2, never bound)

    // True once every output reports `mode` (the compositor reports the mode
    // when the control is made and again after each change).
    static bool allIn(const PowerControls& controls, uint32_t mode) {
        // Would be true for an empty list, but sendOutputsPower() turns away the case of no
        // outputs beforehand.
        return std::all_of(controls.begin(), controls.end(),
                           [&](const auto& c) { return !c->failed && c->mode == mode; });
    }

    void finishPower(const std::shared_ptr<PowerControls>& controls, uint32_t mode, const std::shared_ptr<Answer>& answer) {
        // Judged before the controls are cleared, as the reports are stored in them.
        const bool ok = allIn(*controls, mode);
        // Let go: only one client at a time may hold an output's control.
        for (auto& control : *controls) zwlr_output_power_v1_destroy(control->proxy);
        controls->clear();
        std::lock_guard lock(mutex);
        answer->ok = ok;
        answer->done = true;
        changed.notify_all();
    }

    void sendOutputsPower(bool on, std::shared_ptr<Answer> answer) {
        if (!powerManager || wlOutputs.empty()) {
            std::lock_guard lock(mutex);
            answer->done = true;
            changed.notify_all();
            return;
        }
        const uint32_t mode = on ? ZWLR_OUTPUT_POWER_V1_MODE_ON : ZWLR_OUTPUT_POWER_V1_MODE_OFF;
        // Shared because both callbacks below need the controls, and the listeners point into them
        // until finishPower() lets go.
        auto controls = std::make_shared<PowerControls>();
        for (const Output& output : wlOutputs) {
            auto control = std::make_unique<PowerControl>();
            control->proxy = zwlr_output_power_manager_v1_get_output_power(powerManager, output.proxy);
            zwlr_output_power_v1_add_listener(control->proxy, &kPowerListener, control.get());
            zwlr_output_power_v1_set_mode(control->proxy, mode);
            controls->push_back(std::move(control));
        }
        // The compositor reports the new mode once the output has switched,
        // which may take it one more round.
        sync([this, controls, mode, answer] {
            // If an output still reports the old mode after the first round trip, a second
            // follows, and its result is final either way.
            if (allIn(*controls, mode)) return finishPower(controls, mode, answer);
            sync([this, controls, mode, answer] { finishPower(controls, mode, answer); });
        });
    }

    // ---- the end ----

    void release() {
        // Called after the thread has been joined, so nothing else uses these proxies and no lock
        // is needed. Objects go before the managers that made them, and the flush sends the
        // destroy requests before the connection closes.
        for (auto& pending : syncs) wl_callback_destroy(pending->callback);
        syncs.clear();
        for (auto& c : configurations) {
            for (auto* head : c->heads) zwlr_output_configuration_head_v1_destroy(head);
            zwlr_output_configuration_v1_destroy(c->proxy);
        }
        configurations.clear();
        for (auto& head : heads) {
            for (auto& mode : head->modes) zwlr_output_mode_v1_destroy(mode->proxy);
            zwlr_output_head_v1_destroy(head->proxy);
        }
        heads.clear();
        if (outputManager) zwlr_output_manager_v1_destroy(outputManager);
        if (powerManager) zwlr_output_power_manager_v1_destroy(powerManager);
        if (notification) ext_idle_notification_v1_destroy(notification);
        if (kdeTimeout) org_kde_kwin_idle_timeout_release(kdeTimeout);
        if (notifier) ext_idle_notifier_v1_destroy(notifier);
        if (kdeIdle) org_kde_kwin_idle_destroy(kdeIdle);
        for (Output& o : wlOutputs) wl_output_destroy(o.proxy);
        wlOutputs.clear();
        if (seat) wl_seat_destroy(seat);
        if (registry) wl_registry_destroy(registry);
        wl_display_flush(display);
    }

    // The caller holds the lock; it is released while sleeping and held again when `until` is
    // tested. False at the limit or on a lost connection, even if `until` has come true.
    bool waitFor(std::unique_lock<std::mutex>& lock, const std::function<bool()>& until, std::chrono::milliseconds limit) {
        return changed.wait_for(lock, limit, [&] { return lost || until(); }) && !lost;
    }
};

std::unique_ptr<WaylandSession> WaylandSession::open(Clock& clock) {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name) return nullptr;
    // A socket handed down for one client is the window's, never ours.
    if (const char* socket = std::getenv("WAYLAND_SOCKET"); socket && *socket) return nullptr;
    wl_display* display = wl_display_connect(name);
    if (!display) return nullptr;
    auto impl = std::make_unique<Impl>(clock, display);
    impl->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Impl has no destructor that closes the display, so it is done by hand here.
    if (impl->wakeFd < 0) {
        wl_display_disconnect(display);
        return nullptr;
    }
    impl->registry = wl_display_get_registry(display);
    wl_registry_add_listener(impl->registry, &Impl::kRegistryListener, impl.get());
    // Bound in the first answer; the idleness watched, the outputs described
    // by the second.
    Impl* p = impl.get();
    // The second sync is requested inside the first so that it follows the binds made meanwhile;
    // its reply then comes after the events those binds caused.
    p->sync([p] {
        p->watchIdleness();
        p->sync([p] {
            std::lock_guard lock(p->mutex);
            p->ready = true;
            p->changed.notify_all();
        });
    });
    // Started last, as the setup above uses the thread's fields without a lock. The raw pointer
    // stays valid because the session owns Impl and joins the thread before freeing it.
    p->thread = std::thread([p] { p->run(); });
    return std::unique_ptr<WaylandSession>(new WaylandSession(std::move(impl)));
}

WaylandSession::WaylandSession(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// The order matters: ask the thread to stop, wake it from poll, join it, destroy the proxies, then
// close the connection they belong to.
WaylandSession::~WaylandSession() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(impl_->wakeFd, &one, sizeof one);
    if (impl_->thread.joinable()) impl_->thread.join();
    impl_->release();
    wl_display_disconnect(impl_->display);
    ::close(impl_->wakeFd);
}

bool WaylandSession::waitReady(std::chrono::milliseconds limit) {
    std::unique_lock lock(impl_->mutex);
    return impl_->waitFor(lock, [this] { return impl_->ready; }, limit);
}

WaylandSession::Offers WaylandSession::offers() {
    std::lock_guard lock(impl_->mutex);
    return impl_->lost ? Offers{} : impl_->offered;
}

std::optional<uint32_t> WaylandSession::lastInputTick() {
    std::lock_guard lock(impl_->mutex);
    if (impl_->lost || !impl_->idleWatched) return std::nullopt;
    // Noticed at tick 50000, the last input was at 49000. Noticed at 400, shortly after the count
    // wrapped, the result is 4294966696, which unsigned differences handle correctly.
    if (impl_->idleNow) return impl_->idleNoticedAt - kIdleNoticeMs;  // wraps like the tick count
    return impl_->clock.tickCount();
}

bool WaylandSession::setOutputsPower(bool on) {
    auto answer = std::make_shared<Answer>();
    // The task holds its own share of the answer, since it may finish after this call timed out. A
    // timeout does not withdraw the request, so the outputs may still switch later.
    impl_->post([this, on, answer] { impl_->sendOutputsPower(on, answer); });
    std::unique_lock lock(impl_->mutex);
    return impl_->waitFor(lock, [&] { return answer->done; }, kAnswerWait) && answer->ok;
}

std::optional<std::vector<WaylandHead>> WaylandSession::outputs() {
    std::lock_guard lock(impl_->mutex);
    if (impl_->lost) return std::nullopt;
    return impl_->published;
}

bool WaylandSession::configureOutputs(const std::vector<std::string>& off, const std::vector<OutputLayout>& on) {
    // A configuration made on an outdated description is cancelled; the
    // compositor has sent the new one by then, so the next try uses it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Each try needs a fresh Answer and has its own kAnswerWait. The lists are copied into the
        // task because it may run after a timed-out call has returned.
        auto answer = std::make_shared<Answer>();
        impl_->post([this, off, on, answer] { impl_->sendConfiguration(off, on, answer); });
        // Lives for one pass only: the next post() locks the same mutex and would block if it were
        // still held.
        std::unique_lock lock(impl_->mutex);
        if (!impl_->waitFor(lock, [&] { return answer->done; }, kAnswerWait)) return false;
        if (!answer->cancelled) return answer->ok;
    }
    return false;
}

}  // namespace nelvo

#else  // without libwayland-client

namespace nelvo {

// Empty, but it must be a complete type for the unique_ptr's destructor to compile.
struct WaylandSession::Impl {};

// No session can exist in this build, so the methods below serve only to let callers link.
std::unique_ptr<WaylandSession> WaylandSession::open(Clock&) { return nullptr; }
WaylandSession::WaylandSession(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WaylandSession::~WaylandSession() = default;
bool WaylandSession::waitReady(std::chrono::milliseconds) { return false; }
WaylandSession::Offers WaylandSession::offers() { return {}; }
std::optional<uint32_t> WaylandSession::lastInputTick() { return std::nullopt; }
bool WaylandSession::setOutputsPower(bool) { return false; }
std::optional<std::vector<WaylandHead>> WaylandSession::outputs() { return std::nullopt; }
bool WaylandSession::configureOutputs(const std::vector<std::string>&, const std::vector<OutputLayout>&) { return false; }

}  // namespace nelvo

#endif
