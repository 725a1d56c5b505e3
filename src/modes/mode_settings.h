#pragma once
// The six settings of a power mode as the modes folder handles them: each
// setting's slider scale, how a stored value becomes a slider position and a
// position a value, its label, and what showing a mode, Dynamic Switching and
// a slider movement do to its row of the window. One row per setting
// (mode_settings.cpp) on top of the settings store's names
// (config/mode_setting_names.h) and the window's rows (ui/setting_rows.h); the
// mode selection, Dynamic Switching, Apply and the slider movement loop over
// the rows.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "config/mode_setting_names.h"

namespace nelvo {

class ControlTable;

// One step of a timeout slider: the seconds stored and handed to the plug-in,
// and the language key of the text shown beside the slider.
struct TimeEntry {
    int32_t seconds;
    std::u16string_view labelKey;
};

// One value per setting, by ModeSettingId: a mode's stored values (-1 when
// absent) or what the sliders' positions stand for (a level, or seconds).
class ModeSettingValues {
public:
    ModeSettingValues() { values_.fill(-1); }
    int32_t& operator[](ModeSettingId id) { return values_[static_cast<std::size_t>(id)]; }
    int32_t operator[](ModeSettingId id) const { return values_[static_cast<std::size_t>(id)]; }

private:
    std::array<int32_t, kModeSettingCount> values_;
};

// Seconds handed to the plug-in for the four timeout sliders.
struct PanelSeconds {
    int32_t disk = 0;
    int32_t display = 0;
    int32_t sleep = 0;
    int32_t hibernate = 0;
};

// The values of mode 0..4's subkey (all -1 for any other index).
ModeSettingValues readModeSettings(int mode);

// A timeout setting's steps, a slider position being an index into them;
// empty for a setting whose position is its level.
std::span<const TimeEntry> settingTimes(ModeSettingId id);
// The position of `seconds` in the steps: the first equal entry, or 0 when no
// entry holds it (an absent stored value, -1, included).
int indexInTimes(std::span<const TimeEntry> times, int32_t seconds);
// The entry at `position`, clamped into the steps so a stray slider position
// can never read past their end.
const TimeEntry& timeAt(std::span<const TimeEntry> times, int position);

// The language text of `formatKey` used as a format with one integer
// ("brightnessLevel", "CPUspeed2").
std::u16string levelLabel(std::u16string_view formatKey, int value);

// Who shows a mode's stored values in the window: the mode selection (the
// processor speed's range set from the machine's levels, its label naming the
// position) or Dynamic Switching (the range left as it is, the label naming
// the stored level).
enum class SettingsShownBy { ModeSelection, DynamicSwitching };

// The stored values into the six sliders and their labels, row by row, top to
// bottom: levels as they are, times by their index in the steps, the
// hibernate range from the sleep slider.
void showModeSettingValues(ControlTable& t, const ModeSettingValues& stored, SettingsShownBy shownBy,
                           int32_t cpuLevels);

// The rows' part of a slider message, top to bottom: the moved slider's label
// (and for brightness the mirror's hold-off), the timeout ranges set again,
// the hibernate slider kept above the sleep slider.
void moveSettingRows(ControlTable& t, int control);

// What each slider's position stands for.
ModeSettingValues valuesAtSliders(const ControlTable& t);
PanelSeconds panelSecondsOf(const ModeSettingValues& atSliders);

// The plug-in's calls that carry the settings, each setting as its own
// argument in the order the plug-in takes them.
void applyTempSettings(int32_t mode, const ModeSettingValues& atSliders);
void dynamicSwitchSettings(int32_t mode, const ModeSettingValues& stored, const ModeSettingValues& atSliders);
void pwrApplySettings(int32_t mode, const ModeSettingValues& atSliders);

}  // namespace nelvo
