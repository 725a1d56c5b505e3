#pragma once
// A Wayland connection of Nelvo's own (not the window's), to the compositor
// named by $WAYLAND_DISPLAY, for what X11 gave through the screen saver,
// DPMS and xrandr:
//   keyboard and pointer idleness   ext_idle_notifier_v1, else org_kde_kwin_idle
//   every output's power            zwlr_output_power_manager_v1
//   the outputs' layout             zwlr_output_manager_v1
// Each where the compositor offers it. One thread of ours reads the
// connection (poll on its fd and on a wake-up fd) and makes every request;
// the callers' questions are answered from what it last heard, and the
// changes they ask for wait for the compositor's answer at most kAnswerWait,
// so a compositor that hangs stalls nothing but that one call. A lost
// connection is not reopened: what it gave is then reported unsupported.
//
// Built only with libwayland-client (NELVO_WAYLAND); without it open()
// returns null and Nelvo behaves as on X11 alone.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/wayland_outputs.h"

namespace nelvo {

class Clock;

class WaylandSession {
public:
    // Connects when $WAYLAND_DISPLAY is set and a compositor answers there;
    // null otherwise (also in a build without Wayland).
    static std::unique_ptr<WaylandSession> open(Clock& clock);
    ~WaylandSession();
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    // The longest a change waits for the compositor's answer.
    static constexpr std::chrono::milliseconds kAnswerWait{3000};
    // The idle notification's timeout: the compositor says "idle" after this
    // long without input and "resumed" at the next input, so the last input
    // is known to within about this much.
    static constexpr uint32_t kIdleNoticeMs = 1000;

    // Waits at most `limit` for the compositor to list what it offers (and
    // to describe its outputs); true once it has.
    bool waitReady(std::chrono::milliseconds limit);

    // The protocol each feature uses; empty where the compositor offers none.
    struct Offers {
        std::string idle;
        std::string outputPower;
        std::string outputs;
    };
    Offers offers();

    // The tick count of the last keyboard or pointer input, to within
    // kIdleNoticeMs: now while the compositor calls the user active, the
    // moment of its "idle" less kIdleNoticeMs after. nullopt without an idle
    // protocol or once the connection is lost.
    std::optional<uint32_t> lastInputTick();

    // Every output off or on again; true once the compositor reports every
    // output in that mode. False when it offers no output power, has no
    // output, gives up a control, keeps an output as it was (sway 1.7's
    // headless outputs cannot switch off) or does not answer.
    bool setOutputsPower(bool on);

    // The outputs as last described; nullopt without output management.
    std::optional<std::vector<WaylandHead>> outputs();
    // Applies one configuration: the heads named in `off` disabled, those in
    // `on` enabled with their layout (mode, position, transform, scale), the
    // rest left as they are. False when the compositor refuses, does not
    // answer, or a named head is unknown.
    bool configureOutputs(const std::vector<std::string>& off, const std::vector<OutputLayout>& on);

    struct Impl;

private:
    explicit WaylandSession(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace nelvo
