#include "platform/linux/linux_host_devices.h"

#include <sstream>
#include <utility>

#include "base/wide_text.h"
#include "base/write_log.h"
#include "platform/linux/bluez_client.h"
#include "platform/linux/host_battery_figures.h"
#include "platform/linux/idle_inhibitors.h"
#include "platform/linux/logind_client.h"
#include "platform/linux/network_manager_client.h"
#include "platform/linux/power_profiles_client.h"
#include "platform/linux/run_program.h"
#include "platform/linux/sysfs_backlight.h"
#include "platform/linux/x11_display_power.h"
#include "platform/ports/brightness_scale.h"

namespace nelvo {

namespace {

// Internal panels by their connector names; every other connected output is external.
bool internalOutput(const std::string& name) {
    return name.rfind("eDP", 0) == 0 || name.rfind("LVDS", 0) == 0 || name.rfind("DSI", 0) == 0;
}

}  // namespace

LinuxHostDevices::LinuxHostDevices(HostMapping mapping, HostServices services, SysfsBacklight& backlight)
    : mapping_(std::move(mapping)), services_(services), backlight_(backlight) {}

bool LinuxHostDevices::unsupported(const std::string& feature, const std::string& why) {
    std::lock_guard lock(mutex_);
    if (reported_.insert(feature).second) {
        WriteLog(u"Host: %s unsupported: %s", fromUtf8(feature), fromUtf8(why));
    }
    return false;
}

bool LinuxHostDevices::setNetworking(bool on) {
    bool done = false;
    if (mapping_.networkManager) {
        NetworkManagerClient* nm = services_.network;
        if (!nm || !nm->available()) {
            unsupported("network switch", "NetworkManager is not running");
        } else if (!on) {
            // A second switch-off (both network options ticked) must not take
            // "off" for the state to go back to.
            if (!networkingBefore_) networkingBefore_ = nm->networkingEnabled().value_or(true);
            if (!wirelessBefore_) wirelessBefore_ = nm->wirelessEnabled().value_or(true);
            done = nm->setWirelessEnabled(false) && nm->setNetworkingEnabled(false);
            if (!done) unsupported("network switch", "NetworkManager refused: " + nm->lastError());
        } else {
            done = nm->setNetworkingEnabled(networkingBefore_.value_or(true)) &&
                   nm->setWirelessEnabled(wirelessBefore_.value_or(true));
            networkingBefore_.reset();
            wirelessBefore_.reset();
            if (!done) unsupported("network switch", "NetworkManager refused: " + nm->lastError());
        }
    }
    if (mapping_.bluetooth) {
        BluezClient* bt = services_.bluetooth;
        if (!bt || !bt->available()) {
            unsupported("Bluetooth switch", "BlueZ is not running");
        } else if (!on) {
            if (!bluetoothBefore_) bluetoothBefore_ = bt->powered().value_or(true);
            if (bt->setPowered(false)) done = true;
            else unsupported("Bluetooth switch", "BlueZ refused: " + bt->lastError());
        } else if (std::exchange(bluetoothBefore_, std::nullopt).value_or(true)) {
            if (bt->setPowered(true)) done = true;
            else unsupported("Bluetooth switch", "BlueZ refused: " + bt->lastError());
        }
    }
    return done;
}

bool LinuxHostDevices::setAudioMuted(bool muted) {
    if (!mapping_.audioMute) return false;
    const std::string flag = muted ? "1" : "0";
    // PipeWire, PulseAudio, then plain ALSA: the first the session has.
    std::vector<std::vector<std::string>> commands = {
        {"wpctl", "set-mute", "@DEFAULT_AUDIO_SINK@", flag},
        {"pactl", "set-sink-mute", "@DEFAULT_SINK@", flag},
        {"amixer", "-q", "set", "Master", muted ? "mute" : "unmute"},
    };
    bool found = false;
    for (const auto& command : commands) {
        if (!programOnPath(command[0])) continue;
        found = true;
        if (runProgram(command)) return true;
    }
    return unsupported("audio switch", found ? "the mixer refused the mute" : "no wpctl, pactl or amixer found");
}

bool LinuxHostDevices::setBacklightRaw(uint32_t value) {
    if (!backlight_.present()) return unsupported("backlight", "no backlight device in /sys/class/backlight");
    LogindClient* logind = services_.logind;
    if (!logind || !logind->available()) return unsupported("backlight", "logind is not running");
    if (logind->setBrightness("backlight", backlight_.deviceName(), value)) return true;
    return unsupported("backlight", "logind refused: " + logind->lastError());
}

bool LinuxHostDevices::setBacklight(uint32_t value) {
    {
        std::lock_guard lock(backlightMutex_);
        if (backlightBefore_) {
            backlightBefore_ = value;
            return true;
        }
    }
    return setBacklightRaw(value);
}

bool LinuxHostDevices::setPanelBacklight(bool on) {
    if (!mapping_.lcdBacklight) return false;
    std::optional<uint32_t> restore;
    {
        std::lock_guard lock(backlightMutex_);
        if (!on) {
            if (!backlightBefore_) backlightBefore_ = backlight_.brightness().value_or(backlight_.maxBrightness());
        } else {
            restore = backlightBefore_;
            backlightBefore_.reset();
        }
    }
    if (!on) return setBacklightRaw(0);
    return setBacklightRaw(restore.value_or(backlight_.maxBrightness()));
}

std::vector<std::string> LinuxHostDevices::connectedExternalOutputs() {
    std::vector<std::string> outputs;
    const std::optional<std::string> query = runProgram({"xrandr", "--query"});
    if (!query) return outputs;
    std::istringstream lines(*query);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string name, state;
        words >> name >> state;
        if (state == "connected" && !internalOutput(name)) outputs.push_back(name);
    }
    return outputs;
}

bool LinuxHostDevices::setExternalOutputs(bool on) {
    if (!mapping_.externalOutputs) return false;
    if (!programOnPath("xrandr")) return unsupported("external outputs", "xrandr is not installed");
    if (!on) {
        outputsTurnedOff_.clear();
        for (const std::string& output : connectedExternalOutputs()) {
            if (runProgram({"xrandr", "--output", output, "--off"})) outputsTurnedOff_.push_back(output);
        }
        return true;
    }
    bool all = true;
    for (const std::string& output : outputsTurnedOff_) all = runProgram({"xrandr", "--output", output, "--auto"}) && all;
    outputsTurnedOff_.clear();
    return all;
}

bool LinuxHostDevices::setPanelPower(bool on) {
    if (!mapping_.panelDpms) return false;
    X11DisplayPower* display = services_.display;
    // A player or a browser showing a film holds an idle inhibitor: the
    // display stays on, as the desktop's own blanking would leave it.
    if (!on) {
        if (const std::string heldBy = idleInhibitedBy(IdleAction::displayOff, services_.logind, services_.screenSaver);
            !heldBy.empty()) {
            WriteLog(u"Host: display left on: a program holds the %s", fromUtf8(heldBy));
            return false;
        }
    }
    if (!display || !display->available()) return unsupported("display power", "no X display with DPMS");
    display->monitorPower(on);
    return true;
}

std::optional<int> LinuxHostDevices::brightnessLevel() {
    const std::optional<uint32_t> value = backlight_.brightness();
    const uint32_t max = backlight_.maxBrightness();
    if (!value || max == 0) return std::nullopt;
    return brightnessLevelOfPercent(static_cast<int>(uint64_t{*value} * 100 / max));
}

std::optional<HostBatteryReading> LinuxHostDevices::battery() {
    const std::optional<HostBatteryFigures> f = readHostBatteryFigures(mapping_.sysfs / "class/power_supply");
    if (!f) return std::nullopt;
    HostBatteryReading r;
    r.designCapacity = f->designCapacity;
    r.fullCapacity = f->fullCapacity;
    r.remainingCapacity = f->remainingCapacity;
    r.chargingPower = f->chargingPower;
    r.wearCount = f->wearCount;
    r.nearlyEmpty = f->nearlyEmpty;
    return r;
}

bool LinuxHostDevices::hasBacklight() { return backlight_.present(); }

bool LinuxHostDevices::hasPowerProfiles() {
    return services_.profiles && services_.profiles->available();
}

}  // namespace nelvo
