#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/idle_sleep_timers.h"
#include "platform/linux/linux_host_devices.h"
#include "platform/linux/screen_saver_client.h"
#include "platform/ports/display_power.h"
#include "platform/ports/power_actions.h"

namespace nelvo {

class Clock;
class InputIdle;
class SysfsBacklight;
class SysfsPowerStatus;
class UdevMonitor;
class UPowerClient;

// What the host tells the program, each called from a thread of its own.
struct HostPowerEvents {
    // A power broadcast (kPowerStatusChange, kPowerSuspend, kPowerResumeSuspend).
    std::function<void(uintptr_t event)> powerBroadcast;
    // The user picked a power profile on the desktop: the mode that matches it
    // (0 Power Saving, 1 Normal, 2 High Performance).
    std::function<void(int mode)> desktopChoseMode;
    // The backlight moved without us (the brightness keys).
    std::function<void()> brightnessMoved;
};

// This computer's power settings and power events: the plug-in's settings
// (backlight through logind, the power profile through power-profiles-daemon,
// the display's timeouts through DPMS, sleep and hibernation as idle timers
// of our own that call logind, once per idle stretch, respecting logind's
// and the session's inhibitors), keeping the display awake (the screen saver
// reset, a logind idle inhibitor and the session's), and the events the
// program hears about: mains plugged or pulled (UPower, else udev's
// power-supply events, else the power-supply class looked at every few
// seconds), suspend and resume (logind), a desktop profile change, the
// brightness keys (udev's backlight events, else a look every few seconds;
// our own writes and what the driver makes of them are never taken for a
// key). One thread waits for the next idle deadline or event and sleeps
// otherwise.
class HostPower : public PowerActions, public DisplayPower {
public:
    HostPower(Clock& clock, InputIdle& input, LinuxHostDevices& devices, SysfsBacklight& backlight,
              SysfsPowerStatus& powerStatus, HostServices services, UPowerClient* upower);
    ~HostPower() override;
    HostPower(const HostPower&) = delete;
    HostPower& operator=(const HostPower&) = delete;

    // udev's device events, used from start() on where they reach us (see
    // UdevMonitor); without them the backlight and the power supply are
    // looked at every 2 s.
    void useDeviceEvents(UdevMonitor* monitor) { udev_ = monitor; }
    // Starts listening; the events go to `events` until stop().
    void start(HostPowerEvents events);
    void stop();

    bool setBacklightPercent(int percent) override;
    bool setPowerProfile(const std::string& profile) override;
    bool setDisplayOffSeconds(uint32_t seconds) override;
    bool setIdleSleep(uint32_t sleepSeconds, uint32_t hibernateSeconds) override;
    bool canHibernate() override;

    void keepDisplayOn() override;
    void monitorPower(bool on) override;

private:
    void run();
    void checkIdleSleep(uint32_t& waitMs);
    void checkMains();
    void checkBacklight(bool rescan);
    void heardProfileChange(const std::string& profile, std::optional<size_t> holds);
    void rememberOwnRelease(uint32_t cookie);  // under mutex_
    void heardProfileReleased(uint32_t cookie);
    // Ends the profile hold taken for a mode, if one is held.
    void releaseProfileHold();
    // Takes the keep-awake inhibitors out (under mutex_); the caller releases them without the lock.
    struct KeepAwake {
        int fd = -1;
        std::optional<ScreenSaverClient::Inhibitor> session;
    };
    KeepAwake takeKeepAwake();
    void release(KeepAwake& held);

    Clock& clock_;
    InputIdle& input_;
    LinuxHostDevices& devices_;
    SysfsBacklight& backlight_;
    SysfsPowerStatus& powerStatus_;
    HostServices services_;
    UPowerClient* upower_;
    UdevMonitor* udev_ = nullptr;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    bool running_ = false;
    bool stopping_ = false;
    HostPowerEvents events_;

    // Without UPower or udev the mains line is looked at on every wake,
    // without udev the backlight; set at start.
    bool pollMains_ = false;
    bool pollBacklight_ = false;
    // Guarded by mutex_.
    uint32_t sleepSeconds_ = 0;
    uint32_t hibernateSeconds_ = 0;
    // When the machine last woke, for the idle timers to take up.
    std::optional<uint32_t> resumedAt_;
    bool mainsChanged_ = false;
    bool backlightDevicesChanged_ = false;  // a backlight device came or went
    std::optional<uint8_t> lastAcLine_;
    std::optional<uint32_t> lastBacklight_;
    // Our own brightness writes: how many ended as last seen, and while
    // settling, until when what the backlight shows is still ours.
    uint64_t ownWritesSeen_ = 0;
    bool settling_ = false;
    uint32_t settleUntil_ = 0;
    // The power profile: a mode's processor level is a hold (the cookie and
    // the profile held), never a write over the profile the user picked on
    // the desktop; that one is `userProfile_` (unknown at first while other
    // programs hold one). The daemon drops every hold when the user picks a
    // profile: `holdTakenByUser_` marks that for the change that follows.
    std::optional<uint32_t> holdCookie_;
    std::string heldProfile_;
    std::vector<uint32_t> ownReleases_;  // released by us: their ProfileReleased is no news
    bool holdTakenByUser_ = false;
    std::optional<std::string> userProfile_;
    std::string performanceDegraded_;
    // setPowerProfile calls one at a time (the window and the monitor thread).
    std::mutex profileCalls_;
    KeepAwake keepAwake_;
    uint32_t keepAwakeUntil_ = 0;
    // Only our thread uses it.
    IdleSleepTimers timers_;
};

}  // namespace nelvo
