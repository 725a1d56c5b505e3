#include "config/settings_store.h"

#include <optional>

#include "base/global_state.h"
#include "config/data_path.h"
#include "config/options_file.h"
#include "config/profile_file.h"
#include "platform/ports/platform.h"
#include "platform/ports/settings_registry.h"

namespace nelvo {

namespace {

// Mode index order: each name is the mode's subkey and its defaults-file section.
constexpr const char16_t* kModeNames[] = {u"PowerSaving", u"Normal", u"HighPerformance", u"DVDplayback",
                                          u"DynamicSwitching"};

// Copied from each mode's defaults-file section into its subkey, in this order.
constexpr const char16_t* kModeDefaultKeys[] = {
    u"brightness", u"videoOff", u"HDoff", u"sleeping", u"hibernation", u"CPU", u"LCDchk", u"ODDchk",
    u"AudioChk", u"LANchk", u"LANallChk", u"VIDchk", u"LCD_Tchk", u"LongB_Tchk", u"LAN_Tchk"};

constexpr char16_t kInstallStampValue[] = u"InstallStatus";

// The stored stamp; nullopt when it is missing or longer than any stamp the
// program writes, so that either case differs from every options stamp.
std::optional<std::u16string> storedInstallStamp() {
    SettingsRegistry* registry = platform().registry;
    if (!registry) return std::nullopt;
    const auto value = registry->queryValue(kMainKey, kInstallStampValue);
    if (!value) return std::nullopt;
    std::u16string text;
    for (std::size_t at = 0; at + 1 < value->data.size(); at += 2) {
        const auto c = static_cast<char16_t>(value->data[at] | (value->data[at + 1] << 8));
        if (c == u'\0') break;
        text += c;
    }
    if (text.size() > kInstallStampChars) return std::nullopt;
    return text;
}

}  // namespace

std::u16string settingsKeyPath(const char16_t* modeName) {
    std::u16string path = kMainKey;
    if (modeName && *modeName) {
        path += u'\\';
        path += modeName;
    }
    return path;
}

uint32_t ReadSetting(const char16_t* valueName, const char16_t* modeName) {
    SettingsRegistry* registry = platform().registry;
    if (!registry) return 0xFFFFFFFFu;
    auto value = registry->queryValue(settingsKeyPath(modeName), valueName);
    if (!value || value->data.size() > 4) return 0xFFFFFFFFu;
    // Read as four bytes whatever the type; shorter data leave the rest zero.
    uint32_t result = 0;
    for (size_t i = 0; i < value->data.size(); ++i) result |= uint32_t(value->data[i]) << (8 * i);
    return result;
}

bool WriteSetting(const char16_t* valueName, const char16_t* modeName, uint32_t value) {
    SettingsRegistry* registry = platform().registry;
    if (!registry) return false;
    return registry->setValue(settingsKeyPath(modeName), valueName, RegValue::dword(value));
}

std::u16string ReadInstallStamp() { return storedInstallStamp().value_or(std::u16string()); }

bool WriteInstallStamp(std::u16string_view stamp) {
    SettingsRegistry* registry = platform().registry;
    if (!registry) return false;
    return registry->setValue(kMainKey, kInstallStampValue, RegValue::sz(stamp));
}

uint32_t scaleDefaultCpu(int32_t eighths, int32_t levelCount) {
    const uint32_t product = static_cast<uint32_t>(eighths) * static_cast<uint32_t>(levelCount);
    // Exact in double for every 32-bit product; the result stays below 2^29 + 1.
    return static_cast<uint32_t>(static_cast<double>(product) / 8.0 + 0.5);
}

void writeDeviceStates() {
    const GlobalState& g = globalState;
    const struct {
        bool supported;
        const char16_t* value;
        int32_t code;
    } states[] = {
        {g.Audio == 1, u"RegAudio", g.AudioVisible},
        {g.VID == 1, u"RegVID", g.VIDvisible},
        {g.ODD != 0, u"RegODD", g.ODDvisible},
        {g.LVDS03 == 1, u"RegLVDS03", g.LVDS03Visible},
        {g.LVDS10 == 1, u"RegLVDS10", g.LVDS10Visible},
        {g.LAN01 == 1 && g.LANall == 0, u"RegLAN01", g.LAN01Visible},
        {g.LAN02 == 1, u"RegLAN02", g.LAN02Visible},
        {g.LANall == 1, u"RegLANall", g.LANallVisible},
        {g.LongBattery == 1, u"RegLongB", g.LongBvisible},
    };
    for (const auto& state : states) {
        if (state.supported) WriteSetting(state.value, nullptr, static_cast<uint32_t>(state.code));
    }
}

int32_t readDefaultProfile() { return getProfileInt(dataPath(DefaultsFile), u"default", u"profile", 0); }

void FirstRunInit() {
    SettingsRegistry* registry = platform().registry;
    if (!registry) return;
    const GlobalState& g = globalState;

    const std::u16string_view optionsStamp(g.InstallStatus);
    const std::optional<std::u16string> stored = storedInstallStamp();
    if (stored && *stored == optionsStamp) return;

    registry->createKey(kMainKey);
    WriteInstallStamp(optionsStamp);
    WriteSetting(u"profile", nullptr, static_cast<uint32_t>(g.optionsProfile));
    WriteSetting(u"profileAC", nullptr, static_cast<uint32_t>(g.optionsProfile));
    WriteSetting(u"profileDC", nullptr, 0);
    if (!g.SimpleSeries) WriteSetting(u"ACDCswitch", nullptr, static_cast<uint32_t>(g.optionsACDCswitch));
    writeDeviceStates();
    if (g.SimpleSeries) return;

    const ProfileFile defaults = ProfileFile::load(dataPath(DefaultsFile));
    for (const char16_t* mode : kModeNames) {
        registry->createKey(settingsKeyPath(mode));
        for (const char16_t* key : kModeDefaultKeys) {
            const int32_t value = defaults.getInt(mode, key, 0);
            const bool isCpu = std::u16string_view(key) == u"CPU";
            WriteSetting(key, mode, isCpu ? scaleDefaultCpu(value, g.cpuLevelCount) : static_cast<uint32_t>(value));
        }
    }
}

}  // namespace nelvo
