#pragma once
// The six settings of a power mode as the settings store and the defaults
// file know them: one row per setting, in the order the first run copies them
// (ui/setting_rows.h adds the window's row of each, modes/mode_settings.cpp
// its slider's scale and what the modes do with it).
#include <array>
#include <string_view>

namespace nelvo {

inline constexpr int kModeSettingCount = 6;

enum class ModeSettingId : int { Brightness, DisplayOff, DiskOff, Sleep, Hibernate, Cpu };

struct ModeSettingName {
    ModeSettingId id;
    // The value in the mode's registry subkey and the key in its section of
    // the defaults file.
    std::u16string_view value;
    // The defaults file gives it in eighths of the processor's levels; the
    // store keeps the level. Default writes such a setting on every machine,
    // after the others and the devices' check values.
    bool inCpuEighths;
};

inline constexpr std::array<ModeSettingName, kModeSettingCount> modeSettingNames{{
    {ModeSettingId::Brightness, u"brightness", false},
    {ModeSettingId::DisplayOff, u"videoOff", false},
    {ModeSettingId::DiskOff, u"HDoff", false},
    {ModeSettingId::Sleep, u"sleeping", false},
    {ModeSettingId::Hibernate, u"hibernation", false},
    {ModeSettingId::Cpu, u"CPU", true},
}};

constexpr bool modeSettingRowsInIdOrder() {
    for (std::size_t i = 0; i < modeSettingNames.size(); ++i) {
        if (static_cast<std::size_t>(modeSettingNames[i].id) != i) return false;
    }
    return true;
}
static_assert(modeSettingRowsInIdOrder());

constexpr const ModeSettingName& modeSettingName(ModeSettingId id) {
    return modeSettingNames[static_cast<std::size_t>(id)];
}

}  // namespace nelvo
