/*
 * Builds the host mapping by laying the [host] entries of one or more ini files over the struct's
 * defaults. The single-path overload wraps its path in a list, and the files are applied in order
 * to the same HostMapping, so what an earlier file set is the fallback for the next.
 */
#include "platform/linux/host_mapping.h"

#include <ostream>
#include <string>

#include "base/file_io.h"
#include "base/simple_ini.h"

namespace nelvo {

namespace {

constexpr std::size_t kMachineIniLimit = 1024 * 1024;

// "name=value|none": true for the value, false for none.
bool choice(const IniEntry& e, const std::filesystem::path& file, const char* value, bool fallback,
            std::ostream& errors) {
    // The match is exact and case-sensitive: the option's own word, 1 and on mean the same, but On
    // is reported as bad.
    if (e.value == value || e.value == "1" || e.value == "on") return true;
    if (e.value == "none" || e.value == "0" || e.value == "off") return false;
    errors << file.string() << " line " << e.line << ": " << e.key << " is " << value << " or none, not '"
           << e.value << "'\n";
    // The fallback is the value held so far, not the built-in default: after hdmi=none in one
    // file, a misspelt hdmi value in the next leaves it off.
    return fallback;
}

// The [host] keys of one machine.ini over what `m` holds.
void apply(HostMapping& m, const std::string& text, const std::filesystem::path& file, std::ostream& errors) {
    for (const IniEntry& e : parseSimpleIni(text)) {
        if (e.section != "host") continue;
        if (e.key == "network") m.networkManager = choice(e, file, "networkmanager", m.networkManager, errors);
        else if (e.key == "bluetooth") m.bluetooth = choice(e, file, "1", m.bluetooth, errors);
        else if (e.key == "audio") m.audioMute = choice(e, file, "mute", m.audioMute, errors);
        else if (e.key == "lcd") m.lcdBacklight = choice(e, file, "backlight", m.lcdBacklight, errors);
        else if (e.key == "hdmi") m.externalOutputs = choice(e, file, "outputs", m.externalOutputs, errors);
        else if (e.key == "panel") m.panelDpms = choice(e, file, "dpms", m.panelDpms, errors);
        else if (e.key == "sysfs" && !e.value.empty()) m.sysfs = e.value;
    }
}

}  // namespace

HostMapping loadHostMapping(const std::filesystem::path& machineIni, std::ostream& errors) {
    return loadHostMapping(std::vector<std::filesystem::path>{machineIni}, errors);
}

HostMapping loadHostMapping(const std::vector<std::filesystem::path>& machineInis, std::ostream& errors) {
    HostMapping m;
    for (const std::filesystem::path& file : machineInis) {
        std::string text;
        // A file that isn't read with Ok is skipped without a message here, and m stays as it was.
        if (readWholeFile(file, text, kMachineIniLimit) == FileReadStatus::Ok) apply(m, text, file, errors);
    }
    return m;
}

}  // namespace nelvo
