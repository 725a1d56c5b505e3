#pragma once
// The window's row of each power-mode setting (config/mode_setting_names.h),
// top to bottom: its four controls, the name nelvo-sim's commands give its
// slider, and the flag that hides it.
#include <array>
#include <string_view>

#include "base/global_state.h"
#include "config/mode_setting_names.h"
#include "ui/control_ids.h"

namespace nelvo {

struct SettingRow {
    ModeSettingId setting;
    int caption;
    int icon;
    int slider;
    int valueLabel;
    std::string_view sliderName;
    int32_t GlobalState::*hidden;
};

inline constexpr std::array<SettingRow, kModeSettingCount> settingRows{{
    {ModeSettingId::Brightness, kBrightnessCaption, kBrightnessIcon, kBrightnessSlider, kBrightnessLabel,
     "Brightness", &GlobalState::hideBrightnessRow},
    {ModeSettingId::Cpu, 1007, 1055, kCpuSpeedSlider, kCpuSpeedLabel, "CPUspeed", &GlobalState::hideCpuRow},
    {ModeSettingId::DisplayOff, 1008, 1056, kDisplayOffSlider, kDisplayOffLabel, "DisplayOff",
     &GlobalState::hideDisplayOffRow},
    {ModeSettingId::DiskOff, 1009, 1057, kDiskOffSlider, kDiskOffLabel, "DiskOff", &GlobalState::hideDiskOffRow},
    {ModeSettingId::Sleep, 1010, 1058, kSleepSlider, kSleepLabel, "Sleep", &GlobalState::hideSleepRow},
    {ModeSettingId::Hibernate, 1011, 1059, kHibernateSlider, kHibernateLabel, "Hibernate",
     &GlobalState::hideHibernateRow},
}};

// The row of a setting.
constexpr const SettingRow& settingRow(ModeSettingId id) {
    for (const SettingRow& row : settingRows) {
        if (row.setting == id) return row;
    }
    return settingRows[0];
}

}  // namespace nelvo
