#pragma once
#include <algorithm>

namespace nelvo {

// The brightness slider's eight levels on a backlight measured in percent of
// its range. Level 0 is dim, never dark: a panel at 0 would look switched off.
inline constexpr int kBrightnessLevels = 8;
inline constexpr int kDimmestPercent = 10;

constexpr int brightnessPercentOfLevel(int level) {
    const int clamped = std::clamp(level, 0, kBrightnessLevels - 1);
    return kDimmestPercent + clamped * (100 - kDimmestPercent) / (kBrightnessLevels - 1);
}

// The level nearest to a percentage, so a backlight set to a level reads back
// as that level.
constexpr int brightnessLevelOfPercent(int percent) {
    const int span = 100 - kDimmestPercent;
    const int above = std::clamp(percent, kDimmestPercent, 100) - kDimmestPercent;
    return (above * (kBrightnessLevels - 1) + span / 2) / span;
}

}  // namespace nelvo
