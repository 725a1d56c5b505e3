#pragma once
// A mode's six stored settings and how the panel shows them, shared by the
// mode selection and Dynamic Switching.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/mode_setting_names.h"

namespace nelvo {

class ControlTable;

// The values of a mode's subkey, as stored: -1 when absent.
struct ModeSettings {
    int32_t brightness = -1;   // "brightness", level 0..7
    int32_t cpu = -1;          // "CPU", level 0..cpuLevelCount
    int32_t videoOff = -1;     // "videoOff", seconds of displayTimeTable
    int32_t HDoff = -1;        // "HDoff", seconds of diskTimeTable
    int32_t sleeping = -1;     // "sleeping", seconds of displayTimeTable
    int32_t hibernation = -1;  // "hibernation", seconds of displayTimeTable
};

// The field each setting (config/mode_setting_names.h) is read into.
inline constexpr std::array<int32_t ModeSettings::*, kModeSettingCount> modeSettingFields{
    &ModeSettings::brightness, &ModeSettings::videoOff,    &ModeSettings::HDoff,
    &ModeSettings::sleeping,   &ModeSettings::hibernation, &ModeSettings::cpu};

// The six values of mode 0..4 (all -1 for any other index).
ModeSettings readModeSettings(int mode);

// The language text of `formatKey` used as a format with one integer
// ("brightnessLevel", "CPUspeed2").
std::u16string levelLabel(std::u16string_view formatKey, int value);

// The language text of a timeout table entry's label key.
std::u16string displayTimeLabel(int position);
std::u16string diskTimeLabel(int position);

// Display off, disk off, sleep and hibernate into the panel: the three ranges,
// positions and labels from the stored seconds, the hibernate range sleep..16,
// the hibernate lookup and its label. Returns the hibernate position found;
// the hibernate slider's position is the caller's to set.
int showTimeoutSettings(ControlTable& t, const ModeSettings& s);

}  // namespace nelvo
