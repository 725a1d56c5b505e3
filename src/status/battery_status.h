#pragma once
// The battery and load figures of the main window, and the power regime they
// decide.
#include <atomic>
#include <cstdint>

namespace nelvo {

// Brings the battery, charging-time and load labels up to date, decides the
// regime (setMainsTimerMode, monitor/periodic_tick.h), mirrors a brightness key press onto the brightness
// slider and asks for a repaint. Runs once at start-up and on every status
// pass of the periodic tick.
void refreshStatus();

// The tick's view of batteryCharging.
bool isBatteryCharging();
// The battery's charge in percent as the last refresh read it; 255 while unknown.
int batteryChargePercent();

}  // namespace nelvo
