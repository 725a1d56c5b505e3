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

// GetLong32(kSeriesRequest, 0) answers the machine's series number.
inline constexpr int kSeriesRequest = 4096;
// GetLong32(kPanelWmiRequest, 0 | 1) switches the LCD panel off or on.
inline constexpr int kPanelWmiRequest = 4352;
// SetLong(kLanWmiMethod, 0 | 1) takes the network interfaces down or up.
inline constexpr int kLanWmiMethod = 2;

}  // namespace nelvo
