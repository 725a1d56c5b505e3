#include "mode_store.h"

#include "plugin_host.h"

// How the stored modes are kept.
//
// "profile" is the current mode: the program reads it back as the mode in use
// when the mode does not follow the power source, as the mode whose settings
// Apply stores, and for the tray menu's check mark. So every applied mode is
// stored there, whatever the power source and the "ACDCswitch" setting.
//
// "profileDC" is the battery mode while the mode follows the power source. The
// auto-switch box promises Power Saving on battery, and start-up and the tray
// menu take mode 0 on battery whatever "profileDC" holds; a resume on battery
// reads "profileDC". It therefore stays 0: never taken from a chosen mode, and
// put back to 0 whenever the auto-switch is confirmed.
//
// "profileAC" is the mains mode while the mode follows the power source; start-
// up, a resume and the tray menu read it on mains power. It is the mode last
// applied on mains power, so a restart or resume on mains keeps what the user
// chose there. A mode applied on battery (Power Saving chosen by the
// auto-switch, or a choice made on battery) must not replace it. It is written
// on mains power whether or not the switch is on: the program does not read it
// while the switch is off, and when the switch is turned on it then already
// holds the user's last mains choice. An unknown power source counts as mains,
// as it does for the program.

namespace nelvo {

namespace {

constexpr const char16_t* kMainKey = u"Software\\VeskAP\\Tamber";

// The mode subkeys by mode index.
constexpr const char16_t* kModeKeys[5] = {
    u"Software\\VeskAP\\Tamber\\PowerSaving",
    u"Software\\VeskAP\\Tamber\\Normal",
    u"Software\\VeskAP\\Tamber\\HighPerformance",
    u"Software\\VeskAP\\Tamber\\DVDplayback",
    u"Software\\VeskAP\\Tamber\\DynamicSwitching",
};

// The program relies on the stored mode values staying within 0..4.
bool isMode(int32_t mode) { return mode >= 0 && mode <= 4; }

bool onMains() { return mainsPower() != 0; }

}  // namespace

void storeAppliedMode(int32_t mode) {
    if (!isMode(mode)) return;
    writeDword(kMainKey, u"profile", static_cast<uint32_t>(mode));
    if (onMains()) writeDword(kMainKey, u"profileAC", static_cast<uint32_t>(mode));
}

void storeProfilesForPowerSource(int32_t profile) {
    if (isMode(profile) && onMains())
        writeDword(kMainKey, u"profileAC", static_cast<uint32_t>(profile));
    writeDword(kMainKey, u"profileDC", 0);
}

void storeModeSettings(int32_t profile, int32_t disk, int32_t display, int32_t sleep,
                       int32_t hibernate, int32_t brightness, int32_t cpu) {
    if (!isMode(profile)) return;
    const char16_t* key = kModeKeys[profile];
    writeDword(key, u"brightness", static_cast<uint32_t>(brightness));
    writeDword(key, u"CPU", static_cast<uint32_t>(cpu));
    writeDword(key, u"videoOff", static_cast<uint32_t>(display));
    writeDword(key, u"HDoff", static_cast<uint32_t>(disk));
    writeDword(key, u"sleeping", static_cast<uint32_t>(sleep));
    writeDword(key, u"hibernation", static_cast<uint32_t>(hibernate));
}

}  // namespace nelvo
