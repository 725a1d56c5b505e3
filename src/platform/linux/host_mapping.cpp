#include "platform/linux/host_mapping.h"

#include <ostream>
#include <string>

#include "base/file_io.h"
#include "base/simple_ini.h"

namespace nelvo {

namespace {

constexpr std::size_t kMachineIniLimit = 1024 * 1024;

// "name=value|none": true for the value, false for none.
bool choice(const IniEntry& e, const char* value, bool fallback, std::ostream& errors) {
    if (e.value == value || e.value == "1" || e.value == "on") return true;
    if (e.value == "none" || e.value == "0" || e.value == "off") return false;
    errors << "machine.ini line " << e.line << ": " << e.key << " is " << value << " or none, not '"
           << e.value << "'\n";
    return fallback;
}

}  // namespace

HostMapping loadHostMapping(const std::filesystem::path& machineIni, std::ostream& errors) {
    HostMapping m;
    std::string text;
    if (readWholeFile(machineIni, text, kMachineIniLimit) != FileReadStatus::Ok) return m;
    for (const IniEntry& e : parseSimpleIni(text)) {
        if (e.section != "host") continue;
        if (e.key == "network") m.networkManager = choice(e, "networkmanager", m.networkManager, errors);
        else if (e.key == "bluetooth") m.bluetooth = choice(e, "1", m.bluetooth, errors);
        else if (e.key == "audio") m.audioMute = choice(e, "mute", m.audioMute, errors);
        else if (e.key == "lcd") m.lcdBacklight = choice(e, "backlight", m.lcdBacklight, errors);
        else if (e.key == "hdmi") m.externalOutputs = choice(e, "outputs", m.externalOutputs, errors);
        else if (e.key == "panel") m.panelDpms = choice(e, "dpms", m.panelDpms, errors);
        else if (e.key == "sysfs" && !e.value.empty()) m.sysfs = e.value;
    }
    return m;
}

}  // namespace nelvo
