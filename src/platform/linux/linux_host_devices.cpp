/*
 * Switches the host's radios, sound, panel and external outputs off and back on, and reads its
 * backlight and battery. Before a radio, the sound or an external output goes off, its earlier
 * setting goes into state_ and saveState() writes it to a file; the restore functions put it back,
 * clear the entry and save again. restoreSavedState() runs the same restores on a file left by an
 * earlier run. The panel's backlight level stays in memory only. state_ is used without a lock, so
 * the switches must be called one at a time; the backlight level and the set of logged features
 * have mutexes.
 */
#include "platform/linux/linux_host_devices.h"

#include <algorithm>
#include <utility>

#include "base/file_io.h"
#include "base/user_folders.h"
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
#include "platform/linux/wayland_session.h"
#include "platform/linux/x11_display_power.h"
#include "platform/ports/brightness_scale.h"

namespace nelvo {

namespace {

// The state file is a few lines; anything larger is no file of ours.
constexpr std::size_t kStateFileLimit = 64 * 1024;

}  // namespace

// Reads no file and touches no device; restoreSavedState() is a separate call.
LinuxHostDevices::LinuxHostDevices(HostMapping mapping, HostServices services, SysfsBacklight& backlight,
                                   std::filesystem::path stateFile)
    : mapping_(std::move(mapping)), services_(services), backlight_(backlight), stateFile_(std::move(stateFile)) {}

// An empty path, when there is no state folder, turns saving and restoring off: both return at
// once and state_ lives in memory only.
std::filesystem::path LinuxHostDevices::defaultStateFile() {
    const std::filesystem::path folder = userStateFolder();
    return folder.empty() ? folder : folder / "host-devices.state";
}

// Makes the file match state_. With nothing left to put back there is no file at all, so a later
// run finds nothing to do. A failure is only logged; the switch that asked for the save goes
// ahead.
void LinuxHostDevices::saveState() {
    if (stateFile_.empty()) return;
    std::string why;
    if (state_.empty()) {
        std::error_code error;
        // remove() also returns false when the file was not there, which is fine here; only a set
        // error code is a failure.
        if (!std::filesystem::remove(stateFile_, error) && error) why = error.message();
    } else {
        int error = 0;
        if (!makeUserFolder(stateFile_.parent_path(), &error)) {
            why = errnoText(error);
        } else {
            ReplaceOptions options;
            options.mode = 0600u;
            replaceFileAtomically(stateFile_, formatHostDevicesState(state_), options, &why);
        }
    }
    if (!why.empty()) unsupported("keeping the devices' state", stateFile_.string() + ": " + why);
}

// Puts back what a run that ended early left off. It does not look at mapping_, so a device is
// restored even if its option has been turned off since.
void LinuxHostDevices::restoreSavedState() {
    if (stateFile_.empty()) return;
    std::string text;
    const FileReadStatus read = readWholeFile(stateFile_, text, kStateFileLimit);
    if (read == FileReadStatus::Missing) return;
    const ParsedHostDevicesState parsed =
        read == FileReadStatus::Ok ? parseHostDevicesState(text) : ParsedHostDevicesState{};
    if (!parsed.recognised) {
        WriteLog(u"Host: %s is no device state of ours; removed without acting on it", fromUtf8(stateFile_.string()));
        std::error_code ignored;
        std::filesystem::remove(stateFile_, ignored);
        return;
    }
    if (parsed.rejectedLines > 0) {
        WriteLog(u"Host: %d damaged lines of %s left out", parsed.rejectedLines, fromUtf8(stateFile_.string()));
    }
    // Replaces whatever state_ held, so this has to run before the first switch-off of this run,
    // or that one's earlier settings are lost.
    state_ = parsed.state;
    if (state_.empty()) {
        saveState();
        return;
    }
    WriteLog(u"Host: putting back what an earlier run left switched off");
    // The results are not needed: a restore that fails leaves its entry in state_, and the save at
    // the end keeps it in the file for the next run.
    if (state_.networking || state_.wireless) restoreNetworkManager();
    if (state_.bluetooth) restoreBluetooth();
    if (state_.muted) restoreAudio();
    if (!state_.outputs.empty()) restoreOutputs();
    // The file as it now stands: gone when everything is back.
    saveState();
}

// Logs a feature once, with the first reason given; later failures of the same feature are silent
// even when the reason differs. Always returns false, so that callers can fail and report in one
// statement.
bool LinuxHostDevices::unsupported(const std::string& feature, const std::string& why) {
    std::lock_guard lock(mutex_);
    if (reported_.insert(feature).second) {
        WriteLog(u"Host: %s unsupported: %s", fromUtf8(feature), fromUtf8(why));
    }
    return false;
}

// True when at least one of the two parts worked: with NetworkManager missing and Bluetooth
// switched off, the result is still true. With neither mapped it is false.
bool LinuxHostDevices::setNetworking(bool on) {
    bool done = false;
    if (mapping_.networkManager) {
        NetworkManagerClient* nm = services_.network;
        if (!nm || !nm->available()) {
            unsupported("network switch", "NetworkManager is not running");
        } else if (!on) {
            // A second switch-off (both network options ticked) must not take
            // "off" for the state to go back to.
            if (!state_.networking) state_.networking = nm->networkingEnabled().value_or(true);
            // Both values are read before either switch is touched, and saved before the calls
            // below, so a crash between them still leaves the file to go back by. An unreadable
            // value counts as on. If the switch-off is refused the entries stay, and the next
            // switch-on clears them.
            if (!state_.wireless) state_.wireless = nm->wirelessEnabled().value_or(true);
            saveState();
            done = nm->setWirelessEnabled(false) && nm->setNetworkingEnabled(false);
            if (!done) unsupported("network switch", "NetworkManager refused: " + nm->lastError());
        } else {
            done = restoreNetworkManager();
        }
    }
    if (mapping_.bluetooth) {
        BluezClient* bt = services_.bluetooth;
        if (!bt || !bt->available()) {
            unsupported("Bluetooth switch", "BlueZ is not running");
        } else if (!on) {
            if (!state_.bluetooth) {
                state_.bluetooth = bt->powered().value_or(true);
                saveState();
            }
            if (bt->setPowered(false)) done = true;
            else unsupported("Bluetooth switch", "BlueZ refused: " + bt->lastError());
        } else if (restoreBluetooth()) {
            done = true;
        }
    }
    return done;
}

// Undoes the switch-off in the opposite order, networking first and then wireless. Wireless the
// user had off was saved as false and is set to false again. With nothing saved, both are switched
// on.
bool LinuxHostDevices::restoreNetworkManager() {
    NetworkManagerClient* nm = services_.network;
    if (!nm || !nm->available()) return unsupported("network switch", "NetworkManager is not running");
    const bool done = nm->setNetworkingEnabled(state_.networking.value_or(true)) &&
                      nm->setWirelessEnabled(state_.wireless.value_or(true));
    // Returns before the entries are cleared, so a later call can try again with the same values.
    if (!done) return unsupported("network switch", "NetworkManager refused: " + nm->lastError());
    if (state_.networking || state_.wireless) {
        state_.networking.reset();
        state_.wireless.reset();
        saveState();
    }
    return true;
}

// With nothing saved this powers Bluetooth on. With false saved it sends no power command and just
// drops the entry.
bool LinuxHostDevices::restoreBluetooth() {
    BluezClient* bt = services_.bluetooth;
    if (!bt || !bt->available()) return unsupported("Bluetooth switch", "BlueZ is not running");
    // Adapters the user had off stay off.
    if (state_.bluetooth.value_or(true) && !bt->setPowered(true))
        return unsupported("Bluetooth switch", "BlueZ refused: " + bt->lastError());
    if (state_.bluetooth) {
        state_.bluetooth.reset();
        saveState();
    }
    return true;
}

// Looked up again on every call, not remembered from the last mute. Empty when none is installed.
std::string LinuxHostDevices::mixerTool() {
    // PipeWire, PulseAudio, then plain ALSA: the first the session has.
    for (const char* tool : {"wpctl", "pactl", "amixer"}) {
        if (programOnPath(tool)) return tool;
    }
    return {};
}

// No value when the tool fails or its answer is not understood; setAudioMuted() then takes the
// sound as unmuted.
std::optional<bool> LinuxHostDevices::readMuted(const std::string& tool) {
    std::optional<std::string> out;
    if (tool == "wpctl") {
        // "Volume: 0.40" or "Volume: 0.40 [MUTED]"
        out = runProgram({"wpctl", "get-volume", "@DEFAULT_AUDIO_SINK@"});
        // rfind() with position 0 tests only the start of the text. Without this test, any other
        // output lacking "[MUTED]" would pass for an audible sink.
        if (!out || out->rfind("Volume:", 0) != 0) return std::nullopt;
        return out->find("[MUTED]") != std::string::npos;
    }
    if (tool == "pactl") {
        // "Mute: yes" or "Mute: no"
        out = runProgram({"pactl", "get-sink-mute", "@DEFAULT_SINK@"});
        if (!out) return std::nullopt;
        if (out->rfind("Mute: yes", 0) == 0) return true;
        if (out->rfind("Mute: no", 0) == 0) return false;
        return std::nullopt;
    }
    // amixer: each channel's line ends in "[on]" or "[off]"; muted when
    // every channel is off.
    out = runProgram({"amixer", "get", "Master"});
    if (!out) return std::nullopt;
    const bool anyOn = out->find("[on]") != std::string::npos;
    const bool anyOff = out->find("[off]") != std::string::npos;
    if (!anyOn && !anyOff) return std::nullopt;
    // One channel on is enough to count as audible: "[on]" on the left and "[off]" on the right
    // gives false.
    return !anyOn;
}

// Any name other than wpctl and pactl is handled as amixer. Success means that runProgram()
// returned a value, even an empty text.
bool LinuxHostDevices::runMute(const std::string& tool, bool muted) {
    const std::string flag = muted ? "1" : "0";
    if (tool == "wpctl") return runProgram({"wpctl", "set-mute", "@DEFAULT_AUDIO_SINK@", flag}).has_value();
    if (tool == "pactl") return runProgram({"pactl", "set-sink-mute", "@DEFAULT_SINK@", flag}).has_value();
    return runProgram({"amixer", "-q", "set", "Master", muted ? "mute" : "unmute"}).has_value();
}

// state_.muted has three cases: unset, we have muted nothing; false, the sound was audible before
// our mute; true, it was muted already. Unmuting goes through restoreAudio(), which tells them
// apart.
bool LinuxHostDevices::setAudioMuted(bool muted) {
    if (!mapping_.audioMute) return false;
    if (!muted) return restoreAudio();
    const std::string tool = mixerTool();
    if (tool.empty()) return unsupported("audio switch", "no wpctl, pactl or amixer found");
    // Read only on the first mute. A second call would find our own mute, save it as the user's,
    // and the sound would never come back.
    if (!state_.muted) {
        // What cannot be read counts as unmuted: the sound comes back.
        state_.muted = readMuted(tool).value_or(false);
        saveState();
    }
    if (runMute(tool, true)) return true;
    return unsupported("audio switch", "the mixer refused the mute");
}

bool LinuxHostDevices::restoreAudio() {
    // Nothing muted by us: nothing to put back.
    if (!state_.muted) return true;
    // Muted by the user before: it stays so.
    if (!*state_.muted) {
        // Only sound that was audible before gets here. If no tool is found or the unmute is
        // refused, the entry stays for another try.
        const std::string tool = mixerTool();
        if (tool.empty()) return unsupported("audio switch", "no wpctl, pactl or amixer found");
        if (!runMute(tool, false)) return unsupported("audio switch", "the mixer refused the unmute");
    }
    state_.muted.reset();
    saveState();
    return true;
}

// Writes a raw device value, not a percentage, through logind. It ignores backlightBefore_, so
// callers decide first whether the panel is meant to be dark.
bool LinuxHostDevices::setBacklightRaw(uint32_t value) {
    if (!backlight_.present()) return unsupported("backlight", "no backlight device in /sys/class/backlight");
    LogindClient* logind = services_.logind;
    if (!logind || !logind->available()) return unsupported("backlight", "logind is not running");
    // What this write does to the backlight is ours, not a brightness key.
    const SysfsBacklight::OwnWrite ours(backlight_);
    // `ours` lives until the function returns, so the whole logind call falls within it.
    if (logind->setBrightness("backlight", backlight_.deviceName(), value)) return true;
    return unsupported("backlight", "logind refused: " + logind->lastError());
}

// While the panel is switched off, a new level is only remembered and true is returned: off at
// 300, then 500 asked for, and the panel comes back at 500 without lighting up in between.
bool LinuxHostDevices::setBacklight(uint32_t value) {
    {
        std::lock_guard lock(backlightMutex_);
        if (backlightBefore_) {
            backlightBefore_ = value;
            return true;
        }
    }
    // Called with the lock released, so that no other thread waits on backlightMutex_ during the
    // logind call.
    return setBacklightRaw(value);
}

// Off writes 0 after remembering the level; on writes the remembered level, or the maximum when
// there is none.
bool LinuxHostDevices::setPanelBacklight(bool on) {
    if (!mapping_.lcdBacklight) return false;
    std::optional<uint32_t> restore;
    {
        std::lock_guard lock(backlightMutex_);
        if (!on) {
            // A second switch-off must keep the first level, since the backlight now reads 0. A
            // level that cannot be read is replaced by the maximum, so the panel does not come
            // back dark.
            if (!backlightBefore_) backlightBefore_ = backlight_.brightness().value_or(backlight_.maxBrightness());
        } else {
            restore = backlightBefore_;
            backlightBefore_.reset();
        }
    }
    if (!on) return setBacklightRaw(0);
    return setBacklightRaw(restore.value_or(backlight_.maxBrightness()));
}

namespace {

constexpr const char* kNoOutputManagement =
    "a Wayland session whose compositor offers no output management (zwlr_output_manager_v1): the desktop keeps "
    "its outputs";

}  // namespace

// Null both without a compositor connection and when the compositor offers no output management,
// so callers need one test only.
WaylandSession* LinuxHostDevices::outputCompositor() {
    WaylandSession* compositor = services_.wayland;
    return compositor && !compositor->offers().outputs.empty() ? compositor : nullptr;
}

// In a Wayland session the compositor is the only route; a missing offer is reported and xrandr is
// not tried. Elsewhere xrandr does the work, one output per command.
bool LinuxHostDevices::setExternalOutputs(bool on) {
    if (!mapping_.externalOutputs) return false;
    if (services_.waylandSession) {
        WaylandSession* compositor = outputCompositor();
        if (!compositor) return unsupported("external outputs", kNoOutputManagement);
        return on ? restoreWaylandOutputs(*compositor) : switchOffWaylandOutputs(*compositor);
    }
    if (!programOnPath("xrandr")) return unsupported("external outputs", "xrandr is not installed");
    if (on) return restoreOutputs();
    const std::optional<std::string> query = runProgram({"xrandr", "--query"});
    if (!query) return unsupported("external outputs", "xrandr --query failed");
    std::vector<OutputLayout> switching;
    for (const OutputLayout& o : parseXrandrQuery(*query)) {
        // One switched off before keeps the layout it had then.
        const bool known = std::any_of(state_.outputs.begin(), state_.outputs.end(),
                                       [&](const OutputLayout& k) { return k.name == o.name; });
        if (externalOutputName(o.name) && !known) switching.push_back(o);
    }
    // Nothing new to switch off is a success, as when every external output is already recorded
    // from an earlier call.
    if (switching.empty()) return true;
    // Written down before they go dark, so that a crash cannot lose them.
    for (const OutputLayout& o : switching) state_.outputs.push_back(o);
    saveState();
    bool all = true;
    for (const OutputLayout& o : switching) {
        if (runProgram({"xrandr", "--output", o.name, "--off"})) continue;
        all = false;
        // This output is still lit, so its entry goes, or a later restore would reset an output
        // that was never switched off. The others are still tried.
        std::erase(state_.outputs, o);
    }
    if (!all) saveState();
    return all;
}

// The Wayland counterpart of the xrandr route. All outputs go to the compositor in one request, so
// they succeed or fail together, and a refusal takes back every entry added here.
bool LinuxHostDevices::switchOffWaylandOutputs(WaylandSession& compositor) {
    const std::optional<std::vector<WaylandHead>> heads = compositor.outputs();
    if (!heads) return unsupported("external outputs", "the compositor has not described its outputs");
    std::vector<OutputLayout> switching;
    for (const WaylandHead& head : *heads) {
        // An output that is already off is not recorded, so that restoring does not switch on what
        // the user had off.
        if (!head.enabled || !externalOutputName(head.name)) continue;
        const bool known = std::any_of(state_.outputs.begin(), state_.outputs.end(),
                                       [&](const OutputLayout& k) { return k.name == head.name; });
        const OutputLayout layout = layoutOfHead(head);
        // A layout the state file could not hold back (a negative position,
        // an odd name) is not switched off: it could not come back.
        if (!known && validOutputLayout(layout)) switching.push_back(layout);
    }
    if (switching.empty()) return true;
    // Written down before they go dark, so that a crash cannot lose them.
    for (const OutputLayout& o : switching) state_.outputs.push_back(o);
    saveState();
    std::vector<std::string> names;
    for (const OutputLayout& o : switching) names.push_back(o.name);
    if (compositor.configureOutputs(names, {})) return true;
    for (const OutputLayout& o : switching) std::erase(state_.outputs, o);
    saveState();
    return unsupported("external outputs", "the compositor refused to switch the outputs off");
}

// Puts back the recorded outputs that are plugged in, in one request. With DP-1 present and
// HDMI-A-1 unplugged, DP-1 is restored, HDMI-A-1 stays recorded and the result is true. A refusal
// leaves all entries as they were.
bool LinuxHostDevices::restoreWaylandOutputs(WaylandSession& compositor) {
    if (state_.outputs.empty()) return true;
    const std::optional<std::vector<WaylandHead>> heads = compositor.outputs();
    if (!heads) return unsupported("external outputs", "the compositor has not described its outputs");
    // Outputs unplugged meanwhile stay in the file for when they come back.
    std::vector<OutputLayout> present, left;
    for (const OutputLayout& o : state_.outputs) {
        const bool here = std::any_of(heads->begin(), heads->end(), [&](const WaylandHead& h) { return h.name == o.name; });
        (here ? present : left).push_back(o);
    }
    if (present.empty()) return true;
    if (!compositor.configureOutputs({}, present)) {
        return unsupported("external outputs", "the compositor refused to switch an output back on");
    }
    state_.outputs = std::move(left);
    saveState();
    return true;
}

// Serves both the switch-on under X and the restore at start, where the session may be a Wayland
// one. With nothing recorded it succeeds before looking for any tool, so a missing xrandr is not
// reported needlessly.
bool LinuxHostDevices::restoreOutputs() {
    if (state_.outputs.empty()) return true;
    if (services_.waylandSession) {
        WaylandSession* compositor = outputCompositor();
        if (!compositor) return unsupported("external outputs", kNoOutputManagement);
        return restoreWaylandOutputs(*compositor);
    }
    if (!programOnPath("xrandr")) return unsupported("external outputs", "xrandr is not installed");
    std::vector<OutputLayout> left;
    for (const OutputLayout& o : state_.outputs) {
        // The layout as it was; should xrandr refuse it (the screen changed
        // meanwhile), the output at least comes back on.
        if (runProgram(outputRestoreCommand(o)) || runProgram({"xrandr", "--output", o.name, "--auto"})) continue;
        // Kept in state_ and in the file, so the next switch-on or the next run tries this output
        // again.
        left.push_back(o);
    }
    state_.outputs = std::move(left);
    saveState();
    if (!state_.outputs.empty()) return unsupported("external outputs", "xrandr refused to switch an output back on");
    return true;
}

// Tries the X display first, then the compositor's output power. Inhibitors are asked only when
// switching off; switching on is never held back.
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
    if (display && display->available()) {
        // No result is checked on this route: true means that the request was made.
        display->monitorPower(on);
        return true;
    }
    if (WaylandSession* compositor = services_.wayland; compositor && !compositor->offers().outputPower.empty()) {
        if (compositor->setOutputsPower(on)) return true;
        return unsupported("display power", "the compositor refused to switch the outputs' power");
    }
    // Both ends are failures; the session type only picks the reason that is logged.
    if (services_.waylandSession) {
        return unsupported("display power",
                           "the compositor offers no output power management (zwlr_output_power_manager_v1)");
    }
    return unsupported("display power", "no X display with DPMS");
}

// No level when the brightness cannot be read or the maximum is 0, which would divide by zero.
std::optional<int> LinuxHostDevices::brightnessLevel() {
    const std::optional<uint32_t> value = backlight_.brightness();
    const uint32_t max = backlight_.maxBrightness();
    if (!value || max == 0) return std::nullopt;
    // Widened to 64 bits because a raw value above 42949672 times 100 no longer fits in 32. The
    // division rounds down: 333 of 1000 gives 33 percent.
    return brightnessLevelOfPercent(static_cast<int>(uint64_t{*value} * 100 / max));
}

// Reads the figures afresh on each call, below the sysfs root given in the mapping. No value when
// there are no figures.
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

// Tells only that a device exists; changing its level also needs logind, which setBacklightRaw()
// checks.
bool LinuxHostDevices::hasBacklight() { return backlight_.present(); }

bool LinuxHostDevices::hasPowerProfiles() {
    return services_.profiles && services_.profiles->available();
}

}  // namespace nelvo
