#pragma once
// What the program and every machine behind the hardware-access port agree
// on: the embedded controller's battery registers and the WMI requests.
#include <cstdint>

namespace nelvo {

// Battery registers (words unless said otherwise); the capacities count
// 10 mWh and the charging current 10 mW.
inline constexpr unsigned kDesignCapacityRegister = 1026;
inline constexpr unsigned kFullChargeCapacityRegister = 1028;
inline constexpr unsigned kBatteryStartupByteRegister = 1033;  // a byte
inline constexpr unsigned kChargingCurrentRegister = 1076;
inline constexpr unsigned kRemainingCapacityRegister = 1078;
inline constexpr unsigned kBatteryWearRegister = 1190;

// Bits of the device registers whose numbers the series script gives
// (VIDport, LANport, AudioPort, LVDSport, BrightnessPort). A set device bit
// switches its device off; every write by the program sets the write mark.
inline constexpr unsigned kVidRegisterBit = 0x01;          // VIDport
inline constexpr unsigned kLanRegisterBit = 0x02;          // LANport
inline constexpr unsigned kAudioRegisterBit = 0x04;        // AudioPort
inline constexpr unsigned kLvdsRegisterBit = 0x08;         // LVDSport: the panel
inline constexpr unsigned kLvdsTimerRegisterBit = 0x10;    // LVDSport: the idle cut-off armed
inline constexpr unsigned kLongBatteryRegisterBit = 0x20;  // LVDSport: the long-battery mode armed
inline constexpr unsigned kDeviceWriteMarkBit = 0x80;
// The brightness level (BrightnessPort), and the bits of KBPort that hide
// the setting rows of the brightness and the processor speed.
inline constexpr unsigned kBrightnessLevelBits = 0x07;
inline constexpr unsigned kHideBrightnessRowBit = 0x40;
inline constexpr unsigned kHideCpuRowBit = 0x80;

// GetLong32(kSeriesRequest, 0) answers the machine's series number.
inline constexpr int kSeriesRequest = 4096;
// GetLong32(kPanelWmiRequest, 0 | 1) switches the LCD panel off or on.
inline constexpr int kPanelWmiRequest = 4352;
// SetLong(kLanWmiMethod, 0 | 1) takes the network interfaces down or up.
inline constexpr int kLanWmiMethod = 2;

}  // namespace nelvo
