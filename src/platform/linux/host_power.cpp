#include "platform/linux/host_power.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "base/wide_text.h"
#include "base/write_log.h"
#include "platform/linux/idle_inhibitors.h"
#include "platform/linux/logind_client.h"
#include "platform/linux/power_profiles_client.h"
#include "platform/linux/sysfs_backlight.h"
#include "platform/linux/sysfs_power_status.h"
#include "platform/linux/udev_monitor.h"
#include "platform/linux/upower_client.h"
#include "platform/linux/x11_display_power.h"
#include "platform/ports/clock.h"
#include "platform/ports/input_idle.h"
#include "platform/ports/power_status_source.h"
#include "platform/ports/window_messages.h"

namespace nelvo {

namespace {

// How often the backlight and the mains line are looked at where no event
// tells of their changes.
constexpr uint32_t kLookEveryMs = 2000;
// After one of our brightness writes ends, what the backlight shows is still
// ours this long: the driver may round the value, or move to it in steps.
constexpr uint32_t kOwnWriteSettleMs = 1500;
// The display stays awake this long after the program last asked for it.
constexpr uint32_t kKeepAwakeMs = 60000;
constexpr uint32_t kForeverMs = 24u * 3600u * 1000u;
constexpr const char* kKeepAwakeWhy = "a video is playing";

int modeOfProfile(const std::string& profile) {
    if (profile == "power-saver") return 0;
    if (profile == "balanced") return 1;
    if (profile == "performance") return 2;
    return -1;
}

}  // namespace

HostPower::HostPower(Clock& clock, InputIdle& input, LinuxHostDevices& devices, SysfsBacklight& backlight,
                     SysfsPowerStatus& powerStatus, HostServices services, UPowerClient* upower)
    : clock_(clock),
      input_(input),
      devices_(devices),
      backlight_(backlight),
      powerStatus_(powerStatus),
      services_(services),
      upower_(upower),
      timers_(clock, input) {}

HostPower::~HostPower() {
    stop();
    // An inhibitor taken while no thread ran. The session's goes with our
    // connection to the session bus, which may be gone by now.
    if (keepAwake_.fd >= 0) ::close(keepAwake_.fd);
}

void HostPower::start(HostPowerEvents events) {
    // Read before our lock: the backlight's own lock is never taken under it
    // (its write-ended call takes ours).
    const std::optional<uint32_t> brightness = backlight_.brightness();
    const uint64_t ownWrites = backlight_.ownWrites().ended;
    SystemPowerStatus status;
    const bool statusRead = powerStatus_.read(status);
    {
        std::lock_guard lock(mutex_);
        if (running_) return;
        events_ = std::move(events);
        running_ = true;
        stopping_ = false;
        lastBacklight_ = brightness;
        ownWritesSeen_ = ownWrites;
        if (statusRead) lastAcLine_ = status.acLineStatus;
    }
    backlight_.onOwnWriteEnded([this] {
        std::lock_guard lock(mutex_);
        wake_.notify_one();
    });
    // The bus and udev threads only mark what happened; the calls it leads
    // to run on our thread (a call from inside a bus handler would wait on
    // itself).
    const bool upower = upower_ && upower_->available();
    if (upower) {
        upower_->onChange([this] {
            std::lock_guard lock(mutex_);
            mainsChanged_ = true;
            wake_.notify_one();
        });
    }
    std::vector<std::string> subsystems = {"backlight"};
    if (!upower) subsystems.push_back("power_supply");
    const bool deviceEvents = udev_ && udev_->available() &&
                        udev_->start(subsystems, [this](const UdevEvent& event) {
                            std::lock_guard lock(mutex_);
                            const bool all = event.subsystem.empty();  // events were lost
                            if (all || event.subsystem == "power_supply") mainsChanged_ = true;
                            if (all || (event.subsystem == "backlight" && event.action != "change"))
                                backlightDevicesChanged_ = true;
                            wake_.notify_one();
                        });
    pollMains_ = !upower && !deviceEvents;
    pollBacklight_ = !deviceEvents;
    if (!deviceEvents) {
        const std::string why = !udev_ ? std::string("no device events")
                                : udev_->why().empty() ? std::string("libudev refused the monitor")
                                                       : udev_->why();
        devices_.unsupported("device events", why + (upower ? "; the backlight is" : "; the backlight and the power source are") +
                                                  " looked at every 2 s");
    }
    if (services_.logind && services_.logind->available()) {
        services_.logind->onPrepareForSleep([this](bool starting) {
            std::function<void(uintptr_t)> post;
            {
                std::lock_guard lock(mutex_);
                post = events_.powerBroadcast;
                // The idle timers count from the resume.
                if (!starting) resumedAt_ = clock_.tickCount();
                wake_.notify_one();
            }
            if (post) post(starting ? kPowerSuspend : kPowerResumeSuspend);
        });
    } else {
        devices_.unsupported("suspend and resume events", "logind is not running");
    }
    if (PowerProfilesClient* profiles = services_.profiles; profiles && profiles->available()) {
        // The profile the user has is the active one unless a program holds another.
        const std::optional<std::string> active = profiles->activeProfile();
        const std::optional<size_t> holds = profiles->holdCount();
        const std::string degraded = profiles->performanceDegraded().value_or("");
        {
            std::lock_guard lock(mutex_);
            // A daemon that lists no holds has none to tell.
            if (active && holds.value_or(0) == 0) userProfile_ = *active;
            performanceDegraded_ = degraded;
        }
        if (!degraded.empty()) WriteLog(u"Host: the performance profile is degraded: %s", fromUtf8(degraded));
        profiles->onProfileReleased([this](uint32_t cookie) { heardProfileReleased(cookie); });
        profiles->onChanged([this](const PowerProfilesClient::Change& change) {
            if (change.performanceDegraded) {
                bool news = false;
                {
                    std::lock_guard lock(mutex_);
                    news = performanceDegraded_ != *change.performanceDegraded;
                    performanceDegraded_ = *change.performanceDegraded;
                }
                if (news && change.performanceDegraded->empty())
                    WriteLog(u"Host: the performance profile runs at full speed again");
                else if (news)
                    WriteLog(u"Host: the performance profile is degraded: %s", fromUtf8(*change.performanceDegraded));
            }
            if (change.activeProfile) heardProfileChange(*change.activeProfile, change.holds);
        });
    }
    thread_ = std::thread([this] { run(); });
}

void HostPower::stop() {
    // The daemon would drop the hold with the connection; at exit it goes at once.
    releaseProfileHold();
    {
        std::lock_guard lock(mutex_);
        if (!running_) return;
        stopping_ = true;
        wake_.notify_one();
    }
    if (udev_) udev_->stop();
    backlight_.onOwnWriteEnded({});
    if (thread_.joinable()) thread_.join();
    KeepAwake held;
    {
        std::lock_guard lock(mutex_);
        running_ = false;
        events_ = {};
        held = takeKeepAwake();
    }
    release(held);
}

void HostPower::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        uint32_t waitMs = pollBacklight_ || pollMains_ ? kLookEveryMs : kForeverMs;
        // One more look when our write has settled.
        if (settling_) {
            const int32_t left = static_cast<int32_t>(settleUntil_ - clock_.tickCount());
            waitMs = std::min(waitMs, static_cast<uint32_t>(std::clamp<int32_t>(left, 0, static_cast<int32_t>(kOwnWriteSettleMs))));
        }
        KeepAwake expired;
        if (keepAwake_.fd >= 0 || keepAwake_.session) {
            const uint32_t left = keepAwakeUntil_ - clock_.tickCount();
            if (left > kKeepAwakeMs) expired = takeKeepAwake();
            else waitMs = std::min(waitMs, left + 1);
        }
        lock.unlock();
        release(expired);
        checkIdleSleep(waitMs);
        lock.lock();
        if (stopping_) break;
        wake_.wait_for(lock, std::chrono::milliseconds(waitMs));
        if (stopping_) break;
        const bool mains = mainsChanged_ || pollMains_;
        mainsChanged_ = false;
        // Without events a backlight that appears later is found by looking.
        const bool rescan = backlightDevicesChanged_ || pollBacklight_;
        backlightDevicesChanged_ = false;
        lock.unlock();
        if (mains) checkMains();
        checkBacklight(rescan);
        lock.lock();
    }
}

void HostPower::checkIdleSleep(uint32_t& waitMs) {
    std::optional<uint32_t> resumed;
    {
        std::lock_guard lock(mutex_);
        timers_.setTimeouts(sleepSeconds_, hibernateSeconds_);
        resumed = std::exchange(resumedAt_, std::nullopt);
    }
    if (resumed) timers_.resumed(*resumed);
    LogindClient* logind = services_.logind;
    // A program holding a sleep or idle inhibitor (a film, a video call, an update) wins.
    const auto heldBy = [&] { return idleInhibitedBy(IdleAction::sleep, logind, services_.screenSaver); };
    const IdleSleepTimers::Due due = timers_.look(heldBy, waitMs);
    if (due == IdleSleepTimers::Due::nothing) return;
    if (due == IdleSleepTimers::Due::heldOff) {
        WriteLog(u"Host: idle sleep put off: a program holds the %s", fromUtf8(timers_.heldBy()));
        return;
    }
    const bool hibernate = due == IdleSleepTimers::Due::hibernate;
    if (!logind || !logind->available()) {
        devices_.unsupported("idle sleep", "logind is not running");
        return;
    }
    const bool done = hibernate ? logind->hibernate() : logind->suspend();
    if (!done) devices_.unsupported(hibernate ? "idle hibernate" : "idle sleep", "logind refused: " + logind->lastError());
}

void HostPower::checkMains() {
    SystemPowerStatus status;
    if (!powerStatus_.read(status)) return;
    std::function<void(uintptr_t)> post;
    {
        std::lock_guard lock(mutex_);
        if (lastAcLine_ && *lastAcLine_ == status.acLineStatus) return;
        const bool first = !lastAcLine_;
        lastAcLine_ = status.acLineStatus;
        if (first) return;
        post = events_.powerBroadcast;
    }
    if (post) post(kPowerStatusChange);
}

void HostPower::checkBacklight(bool rescan) {
    if (rescan && backlight_.rescan()) {
        const std::string name = backlight_.deviceName();
        WriteLog(u"Host: backlight %s", fromUtf8(name.empty() ? std::string("none") : name));
        const std::optional<uint32_t> now = backlight_.brightness();
        std::lock_guard lock(mutex_);
        lastBacklight_ = now;  // a new device, no key
        return;
    }
    if (!backlight_.present()) return;
    // Our writes first, then the value: a write that ends between the two
    // is seen as under way, never as a key.
    const SysfsBacklight::OwnWrites own = backlight_.ownWrites();
    const std::optional<uint32_t> now = backlight_.brightness();
    const uint32_t tick = clock_.tickCount();
    std::function<void()> moved;
    {
        std::lock_guard lock(mutex_);
        if (own.ended != ownWritesSeen_) {
            ownWritesSeen_ = own.ended;
            settling_ = true;
            settleUntil_ = tick + kOwnWriteSettleMs;
        }
        bool ours = own.underWay > 0;
        if (settling_) {
            ours = true;
            // The first look at or after the deadline is the settled one.
            if (static_cast<int32_t>(tick - settleUntil_) >= 0) settling_ = false;
        }
        if (!now || now == lastBacklight_) return;
        lastBacklight_ = now;
        if (ours) return;
        moved = events_.brightnessMoved;
    }
    if (moved) moved();
}

bool HostPower::setBacklightPercent(int percent) {
    const uint32_t max = backlight_.maxBrightness();
    if (!backlight_.present() || max == 0) return devices_.unsupported("backlight", "no backlight device");
    const uint32_t value = static_cast<uint32_t>((uint64_t{max} * static_cast<uint32_t>(std::clamp(percent, 0, 100)) + 50) / 100);
    // What the write does to the backlight is marked as ours where it is made
    // (every write of ours goes through one place; see checkBacklight).
    return devices_.setBacklight(value);
}

bool HostPower::setPowerProfile(const std::string& profile) {
    std::lock_guard serial(profileCalls_);
    PowerProfilesClient* profiles = services_.profiles;
    if (!profiles || !profiles->available())
        return devices_.unsupported("processor speed", "power-profiles-daemon is not running");
    std::string target = profile;
    if (target == "performance") {
        const std::vector<std::string> offered = profiles->profiles();
        if (std::find(offered.begin(), offered.end(), target) == offered.end()) {
            // Machines without a performance driver: the fastest there is.
            devices_.unsupported("performance profile", "power-profiles-daemon offers none; balanced instead");
            target = "balanced";
        }
    }
    // Balanced is no hold: without ours, the profile the user picked applies.
    if (target == "balanced") {
        releaseProfileHold();
        return true;
    }
    if (target != "power-saver" && target != "performance")
        return devices_.unsupported("processor speed", "no power profile named " + target);
    {
        std::lock_guard lock(mutex_);
        if (holdCookie_ && heldProfile_ == target) return true;
    }
    const std::optional<uint32_t> cookie = profiles->holdProfile(target, "the power mode chosen in Nelvo");
    if (!cookie)
        return devices_.unsupported("processor speed",
                                    "power-profiles-daemon refused to hold " + target + ": " + profiles->lastError());
    std::optional<uint32_t> previous;
    {
        std::lock_guard lock(mutex_);
        previous = holdCookie_;
        holdCookie_ = *cookie;
        heldProfile_ = target;
        // A hold taken after the user's pick is ours again.
        holdTakenByUser_ = false;
        if (previous) rememberOwnRelease(*previous);
    }
    // The new hold first, then the old one goes: no moment without either.
    if (previous) profiles->releaseProfile(*previous);
    return true;
}

void HostPower::releaseProfileHold() {
    PowerProfilesClient* profiles = services_.profiles;
    std::optional<uint32_t> cookie;
    {
        std::lock_guard lock(mutex_);
        cookie = holdCookie_;
        holdCookie_.reset();
        heldProfile_.clear();
        if (cookie) rememberOwnRelease(*cookie);
    }
    if (cookie && profiles) profiles->releaseProfile(*cookie);
}

void HostPower::rememberOwnRelease(uint32_t cookie) {
    // A daemon that never announces releases must not make the list grow.
    if (ownReleases_.size() >= 16) ownReleases_.erase(ownReleases_.begin());
    ownReleases_.push_back(cookie);
}

void HostPower::heardProfileReleased(uint32_t cookie) {
    std::lock_guard lock(mutex_);
    const auto own = std::find(ownReleases_.begin(), ownReleases_.end(), cookie);
    if (own != ownReleases_.end()) {
        ownReleases_.erase(own);
        return;
    }
    if (holdCookie_ != cookie) return;
    // Released without our asking: the user picked a profile (the daemon
    // drops every hold then). The change that follows is the user's.
    holdCookie_.reset();
    heldProfile_.clear();
    holdTakenByUser_ = true;
}

void HostPower::heardProfileChange(const std::string& profile, std::optional<size_t> holds) {
    std::function<void(int)> follow;
    {
        std::lock_guard lock(mutex_);
        bool chosen = false;
        if (holdTakenByUser_) {
            holdTakenByUser_ = false;
            chosen = true;
        } else if (holds.value_or(0) == 0) {
            // Without holds the active profile is the user's: a new one was
            // picked, unless it is the one that comes back when the last
            // hold goes (or the first one learnt).
            chosen = userProfile_ && *userProfile_ != profile;
        }
        // A program's hold (ours or another's) is nobody's choice on the desktop.
        if (holds.value_or(0) == 0) userProfile_ = profile;
        if (!chosen) return;
        follow = events_.desktopChoseMode;
    }
    const int mode = modeOfProfile(profile);
    if (follow && mode >= 0) follow(mode);
}

bool HostPower::setDisplayOffSeconds(uint32_t seconds) {
    X11DisplayPower* display = services_.display;
    if (!display || !display->available()) {
        // No Wayland protocol sets a compositor's blanking time: its own settings keep it.
        return devices_.unsupported("display off time", services_.waylandSession
                                                             ? "a Wayland desktop keeps its own blanking time"
                                                             : "no X display with DPMS");
    }
    return display->setDisplayOffSeconds(seconds);
}

bool HostPower::setIdleSleep(uint32_t sleepSeconds, uint32_t hibernateSeconds) {
    std::lock_guard lock(mutex_);
    sleepSeconds_ = sleepSeconds;
    hibernateSeconds_ = hibernateSeconds;
    wake_.notify_one();
    return true;
}

bool HostPower::canHibernate() {
    LogindClient* logind = services_.logind;
    return logind && logind->available() && logind->canHibernate().value_or(false);
}

void HostPower::keepDisplayOn() {
    if (X11DisplayPower* display = services_.display; display && display->available()) display->keepDisplayOn();
    bool take = false;
    {
        std::lock_guard lock(mutex_);
        keepAwakeUntil_ = clock_.tickCount() + kKeepAwakeMs;
        take = keepAwake_.fd < 0 && !keepAwake_.session;
    }
    // Never a bus call under our lock: the bus thread's handlers take it.
    if (!take) return;
    // logind's for the system, the session's for desktops that blank the
    // screen by their own inhibitors and not logind's.
    KeepAwake taken;
    if (LogindClient* logind = services_.logind; logind && logind->available()) taken.fd = logind->inhibitIdle(kKeepAwakeWhy);
    if (ScreenSaverClient* session = services_.screenSaver) taken.session = session->inhibit(kKeepAwakeWhy);
    {
        std::lock_guard lock(mutex_);
        if (keepAwake_.fd < 0 && !keepAwake_.session && !stopping_) {
            keepAwake_ = taken;
            wake_.notify_one();
            return;
        }
    }
    release(taken);
}

HostPower::KeepAwake HostPower::takeKeepAwake() { return std::exchange(keepAwake_, KeepAwake{}); }

void HostPower::release(KeepAwake& held) {
    if (held.fd >= 0) ::close(held.fd);
    held.fd = -1;
    if (held.session && services_.screenSaver) services_.screenSaver->release(*held.session);
    held.session.reset();
}

void HostPower::monitorPower(bool on) { devices_.setPanelPower(on); }

}  // namespace nelvo
