#pragma once
// The battery and load figures of the main window, and the power regime they
// decide.
#include <atomic>
#include <cstdint>

namespace nelvo {

// Set while the system's battery flags report charging; read by the paint and
// by the tick's repaint of the charging display.
extern std::atomic<int32_t> batteryCharging;
// The remaining battery life last reported on battery power, in whole hours
// and the minutes left over. The tray tooltip writes them too.
extern std::atomic<int32_t> lifeHours;
extern std::atomic<int32_t> lifeMinutes;

// Brings the battery, charging-time and load labels up to date, decides the
// regime (setMainsTimerMode, monitor/periodic_tick.h), mirrors a brightness key press onto the brightness
// slider and asks for a repaint. Runs once at start-up and on every status
// pass of the periodic tick.
void refreshStatus();

// The tick's view of batteryCharging.
bool isBatteryCharging();

// Clears the flags above (tests; the program starts with them clear).
void resetBatteryStatus();

}  // namespace nelvo
