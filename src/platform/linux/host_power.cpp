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
#include "platform/linux/upower_client.h"
#include "platform/linux/x11_display_power.h"
#include "platform/ports/clock.h"
#include "platform/ports/input_idle.h"
#include "platform/ports/power_status_source.h"
#include "platform/ports/window_messages.h"

namespace nelvo {

namespace {

// How often the backlight (and, without UPower, the mains line) is looked at.
constexpr uint32_t kLookEveryMs = 2000;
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
    {
        std::lock_guard lock(mutex_);
        if (running_) return;
        events_ = std::move(events);
        running_ = true;
        stopping_ = false;
        lastBacklight_ = backlight_.brightness();
        SystemPowerStatus status;
        if (powerStatus_.read(status)) lastAcLine_ = status.acLineStatus;
    }
    // The bus thread only marks what happened; the calls it leads to run on
    // our thread (a call from inside a bus handler would wait on itself).
    pollMains_ = !upower_ || !upower_->available();
    if (!pollMains_) {
        upower_->onChange([this] {
            std::lock_guard lock(mutex_);
            mainsChanged_ = true;
            wake_.notify_one();
        });
    } else {
        devices_.unsupported("power events", "UPower is not running; the power source is looked at every 2 s");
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
    if (services_.profiles && services_.profiles->available()) {
        services_.profiles->onActiveProfileChanged([this](const std::string& profile) {
            std::function<void(int)> follow;
            {
                std::lock_guard lock(mutex_);
                // Our own change coming back is no choice of the user's.
                if (profileWeSet_ && *profileWeSet_ == profile) return;
                profileWeSet_.reset();
                follow = events_.desktopChoseMode;
            }
            const int mode = modeOfProfile(profile);
            if (follow && mode >= 0) follow(mode);
        });
    }
    thread_ = std::thread([this] { run(); });
}

void HostPower::stop() {
    {
        std::lock_guard lock(mutex_);
        if (!running_) return;
        stopping_ = true;
        wake_.notify_one();
    }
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
        uint32_t waitMs = backlight_.present() || pollMains_ ? kLookEveryMs : kForeverMs;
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
        lock.unlock();
        if (mains) checkMains();
        checkBacklight();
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

void HostPower::checkBacklight() {
    if (!backlight_.present()) return;
    const std::optional<uint32_t> now = backlight_.brightness();
    std::function<void()> moved;
    {
        std::lock_guard lock(mutex_);
        if (!now || now == lastBacklight_) return;
        lastBacklight_ = now;
        moved = events_.brightnessMoved;
    }
    if (moved) moved();
}

bool HostPower::setBacklightPercent(int percent) {
    const uint32_t max = backlight_.maxBrightness();
    if (!backlight_.present() || max == 0) return devices_.unsupported("backlight", "no backlight device");
    const uint32_t value = static_cast<uint32_t>((uint64_t{max} * static_cast<uint32_t>(std::clamp(percent, 0, 100)) + 50) / 100);
    if (!devices_.setBacklight(value)) return false;
    std::lock_guard lock(mutex_);
    // Our own change is not a brightness key.
    lastBacklight_ = value;
    return true;
}

bool HostPower::setPowerProfile(const std::string& profile) {
    PowerProfilesClient* profiles = services_.profiles;
    if (!profiles || !profiles->available())
        return devices_.unsupported("processor speed", "power-profiles-daemon is not running");
    const std::optional<std::string> active = profiles->activeProfile();
    if (active && *active == profile) return true;
    {
        std::lock_guard lock(mutex_);
        profileWeSet_ = profile;
    }
    if (profiles->setActiveProfile(profile)) return true;
    {
        std::lock_guard lock(mutex_);
        profileWeSet_.reset();
    }
    return devices_.unsupported("processor speed", "power-profiles-daemon refused " + profile + ": " + profiles->lastError());
}

bool HostPower::setDisplayOffSeconds(uint32_t seconds) {
    X11DisplayPower* display = services_.display;
    if (!display || !display->available()) return devices_.unsupported("display off time", "no X display with DPMS");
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
