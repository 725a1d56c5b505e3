#pragma once
#include <filesystem>
#include <iosfwd>
#include <vector>

namespace nelvo {

// machine.ini's [host] section: what each device option does on this
// computer. Every switch can be turned off ("none") where the desktop should
// keep it to itself.
struct HostMapping {
    // The two network options: NetworkManager's networking and radios.
    bool networkManager = true;
    // ... and Bluetooth with them.
    bool bluetooth = true;
    // The audio option mutes the default output.
    bool audioMute = true;
    // The LCD panel option darkens the backlight.
    bool lcdBacklight = true;
    // The HDMI option switches external video outputs off.
    bool externalOutputs = true;
    // The idle cut-off switches the display off (DPMS).
    bool panelDpms = true;
    // Where the kernel's device classes are (power_supply, backlight); tests
    // point it at a tree of their own.
    std::filesystem::path sysfs = "/sys";
};

// Reads the [host] section of machine.ini. A missing file or key keeps the
// default; a bad value keeps it too and is reported on `errors`.
HostMapping loadHostMapping(const std::filesystem::path& machineIni, std::ostream& errors);
// ... of each file in turn, a later file's key over an earlier one's.
HostMapping loadHostMapping(const std::vector<std::filesystem::path>& machineInis, std::ostream& errors);

}  // namespace nelvo
