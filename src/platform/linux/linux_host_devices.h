#pragma once
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/linux/host_devices.h"
#include "platform/linux/host_mapping.h"

namespace nelvo {

class BluezClient;
class LogindClient;
class NetworkManagerClient;
class PowerProfilesClient;
class ScreenSaverClient;
class SysfsBacklight;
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
};

// The device options on Linux, as machine.ini's [host] section maps them:
// NetworkManager and BlueZ for the network switch, the default audio output's
// mute (wpctl, pactl or amixer, whichever the session has), the backlight
// through logind, external outputs through xrandr, the display's power
// through DPMS. What a switch turned off is put back as it was. A switch the
// session lacks or refuses is logged once ("Host: ... unsupported: why").
class LinuxHostDevices : public HostDevices {
public:
    LinuxHostDevices(HostMapping mapping, HostServices services, SysfsBacklight& backlight);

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
    std::vector<std::string> connectedExternalOutputs();

    HostMapping mapping_;
    HostServices services_;
    SysfsBacklight& backlight_;
    std::mutex mutex_;
    std::set<std::string> reported_;
    // What the switches found before they turned something off.
    std::optional<bool> networkingBefore_;
    std::optional<bool> wirelessBefore_;
    std::optional<bool> bluetoothBefore_;
    // Set while the LCD panel option keeps the backlight dark: where it goes back to.
    std::optional<uint32_t> backlightBefore_;
    std::mutex backlightMutex_;
    std::vector<std::string> outputsTurnedOff_;
};

}  // namespace nelvo
