#pragma once
// Control numbers of the main window that the program's code names.

namespace nelvo {

inline constexpr int kModeButtonFirst = 1000;  // 1000 + mode index
inline constexpr int kModeButtonLast = 1004;
inline constexpr int kCloseButton = 1005;
inline constexpr int kManualButton = 1046;

// Setting rows: caption, icon, slider, value label.
inline constexpr int kBrightnessCaption = 1006;
inline constexpr int kBrightnessIcon = 1054;
inline constexpr int kBrightnessSlider = 1023;
inline constexpr int kCpuSpeedSlider = 1024;
inline constexpr int kDisplayOffSlider = 1025;
inline constexpr int kDiskOffSlider = 1026;
inline constexpr int kSleepSlider = 1027;
inline constexpr int kHibernateSlider = 1028;
inline constexpr int kBrightnessLabel = 1029;
inline constexpr int kCpuSpeedLabel = 1030;
inline constexpr int kDisplayOffLabel = 1031;
inline constexpr int kDiskOffLabel = 1032;
inline constexpr int kSleepLabel = 1033;
inline constexpr int kHibernateLabel = 1034;
inline constexpr int kFirstSettingSlider = kBrightnessSlider;
inline constexpr int kLastSettingSlider = kHibernateSlider;

inline constexpr int kCpuLoadCaption = 1021;
inline constexpr int kCpuLoadLabel = 1022;
inline constexpr int kBatteryTimeCaption = 1016;
inline constexpr int kBatteryStatusCaption = 1017;
inline constexpr int kBatteryPercentLabel = 1019;
inline constexpr int kBatteryTimeLabel = 1014;
// The caption of the remaining time on battery.
inline constexpr int kBatteryLifeCaption = 1015;
inline constexpr int kBatteryProgressBar = 1012;
inline constexpr int kPowerSourceIcon = 1047;
inline constexpr int kVersionLabel = 1061;

inline constexpr int kModeList = 1035;  // modeList

// Device option check boxes, 1036 to 1044, and the mains/battery switch.
inline constexpr int kFirstDeviceCheckBox = 1036;
inline constexpr int kLastDeviceCheckBox = 1044;
inline constexpr int kAcDcSwitchCheckBox = 1060;
inline constexpr int kModeIconImage = 1048;

inline constexpr int kApplyButton = 1050;
inline constexpr int kCancelButton = 1051;
inline constexpr int kDefaultButton = 1052;

}  // namespace nelvo
