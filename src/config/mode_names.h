#pragma once
// The five power modes: their numbers, and the names under which the settings
// store, the defaults file and the language files keep each one. Every logic
// folder that reads a mode's settings names it from here.
#include <array>
#include <string_view>

namespace nelvo {

inline constexpr int kModeCount = 5;
inline constexpr int kPowerSavingModeIndex = 0;
inline constexpr int kNormalModeIndex = 1;
inline constexpr int kHighPerformanceModeIndex = 2;
inline constexpr int kDvdPlaybackModeIndex = 3;
inline constexpr int kDynamicSwitchingModeIndex = 4;

// One power mode. The name is at once the registry subkey of its settings, the
// section of the defaults file and the language key of its display name.
struct ModeEntry {
    std::u16string_view name;
    int button;                     // control number of its button
    std::u16string_view textKey;    // language key of the button's tooltip
    std::u16string_view normalImage;
    std::u16string_view inUseImage;
};

inline constexpr std::array<ModeEntry, kModeCount> modeTable{{
    {u"PowerSaving", 1000, u"Power Saving Mode.", u"image\\Power.png", u"image\\Power-USE.png"},
    {u"Normal", 1001, u"Normal Mode.", u"image\\Normal.png", u"image\\Normal-USE.png"},
    {u"HighPerformance", 1002, u"High Performance Mode.", u"image\\HighP.png", u"image\\HighP-USE.png"},
    {u"DVDplayback", 1003, u"DVDplay Mode.", u"image\\DVD.png", u"image\\DVD-USE.png"},
    {u"DynamicSwitching", 1004, u"Dynamic Switch Mode.", u"image\\CH.png", u"image\\CH-USE.png"},
}};

}  // namespace nelvo
