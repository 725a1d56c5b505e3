#pragma once
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/linux/host_devices.h"
#include "platform/linux/host_devices_state.h"
#include "platform/linux/host_mapping.h"

namespace nelvo {

class BluezClient;
class LogindClient;
class NetworkManagerClient;
class PowerProfilesClient;
class ScreenSaverClient;
class SysfsBacklight;
class WaylandSession;
class X11DisplayPower;

// The services of this session the device options use; each null when it is
// not there (no system bus, no session bus, no X display).
struct HostServices {
    LogindClient* logind = nullptr;
    // The session's screen-saver inhibitors (session bus).
    ScreenSaverClient* screenSaver = nullptr;
    NetworkManagerClient* network = nullptr;
    BluezClient* bluetooth = nullptr;
    PowerProfilesClient* profiles = nullptr;
    X11DisplayPower* display = nullptr;
    // A Wayland session: X11-only tools (xrandr) are left alone; the
    // outputs and their power go through the compositor where it offers
    // that (`wayland`), else the desktop keeps them.
    bool waylandSession = false;
    WaylandSession* wayland = nullptr;
};

// The device options on Linux, as machine.ini's [host] section maps them:
// NetworkManager and BlueZ for the network switch, the default audio output's
// mute (wpctl, pactl or amixer, whichever the session has), the backlight
// through logind, external outputs through xrandr, the display's power
// through DPMS; on a Wayland desktop the outputs and the display's power
// through the compositor's protocols (wayland_session.h). What a switch turned off is put back as it was: the network,
// Bluetooth and the sound as they were found, each external output with its
// mode, position, rotation and primary flag. A switch the session lacks or
// refuses is logged once ("Host: ... unsupported: why").
//
// What is to be put back is written to `stateFile` (mode 0600, replaced
// atomically) before anything is switched off, and the file goes once all is
// back; restoreSavedState() at the next start puts back what a run that
// ended without its exit left off. The switches are called one at a time.
class LinuxHostDevices : public HostDevices {
public:
    LinuxHostDevices(HostMapping mapping, HostServices services, SysfsBacklight& backlight,
                     std::filesystem::path stateFile = {});

    // The user's file for what is to be put back: host-devices.state in the
    // user's state folder; empty without a home.
    static std::filesystem::path defaultStateFile();

    // Puts back what the state file says an earlier run switched off; what
    // comes back leaves the file, what does not (a service missing or
    // refusing) stays for the next try. A file that is no such file, or
    // lines that cannot be read, are logged and never acted on.
    void restoreSavedState();

    bool setNetworking(bool on) override;
    bool setAudioMuted(bool muted) override;
    bool setPanelBacklight(bool on) override;
    bool setExternalOutputs(bool on) override;
    bool setPanelPower(bool on) override;
    std::optional<int> brightnessLevel() override;
    std::optional<HostBatteryReading> battery() override;
    bool hasBacklight() override;
    bool hasPowerProfiles() override;

    // Logs "Host: <feature> unsupported: <why>" the first time a feature is
    // found missing or refused (for the power settings too, so each feature
    // is named once); always false, for the caller to return.
    bool unsupported(const std::string& feature, const std::string& why);

    // Sets the backlight through logind (a mode's brightness); false without
    // one. While the LCD panel option keeps it dark, the value is only kept
    // for when the panel comes back.
    bool setBacklight(uint32_t value);

private:
    bool setBacklightRaw(uint32_t value);
    bool restoreNetworkManager();
    bool restoreBluetooth();
    bool restoreAudio();
    bool restoreOutputs();
    bool switchOffWaylandOutputs(WaylandSession& compositor);
    bool restoreWaylandOutputs(WaylandSession& compositor);
    // The compositor that manages outputs in a Wayland session; null elsewhere.
    WaylandSession* outputCompositor();
    // The first mixer tool on PATH; empty when there is none.
    std::string mixerTool();
    std::optional<bool> readMuted(const std::string& tool);
    bool runMute(const std::string& tool, bool muted);
    // Writes state_ to the file (removes the file when nothing is off).
    void saveState();

    HostMapping mapping_;
    HostServices services_;
    SysfsBacklight& backlight_;
    std::mutex mutex_;
    std::set<std::string> reported_;
    std::filesystem::path stateFile_;
    // What the switches found before they turned something off.
    HostDevicesState state_;
    // Set while the LCD panel option keeps the backlight dark: where it goes back to.
    std::optional<uint32_t> backlightBefore_;
    std::mutex backlightMutex_;
};

}  // namespace nelvo
