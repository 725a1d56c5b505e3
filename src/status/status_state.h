#pragma once
// The status display's run-time state: the battery figures, the charging-time
// estimate, the tray icon's click and tooltip state and the last tray menu.
// The flags the monitor thread reads are relaxed atomics. The program object
// owns one and attaches it; a freshly built StatusState is the start-up state.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "status/charging_estimate.h"
#include "status/tray_menus.h"

namespace nelvo {

struct StatusState {
    // --- The battery figures. ---
    // Set while the system's battery flags report charging; read by the paint
    // and by the tick's repaint of the charging display.
    std::atomic<int32_t> batteryCharging{0};
    // The remaining battery life last reported on battery power, in whole
    // hours and the minutes left over. The tray tooltip writes them too.
    std::atomic<int32_t> lifeHours{0};
    std::atomic<int32_t> lifeMinutes{0};
    // The battery's charge in percent as last reported, 255 while unknown;
    // the window's battery picture shows it on battery power.
    std::atomic<int32_t> chargePercent{255};

    // --- The charging-time estimate. ---
    // The charge word stands above its high mark (the charging picture's frames).
    std::atomic<int32_t> chargeWordHigh{0};
    std::mutex chargeEstimateMutex;
    ChargeEstimateState chargeEstimate;

    // --- The tray icon. ---
    // Set while the full tray menu is open; it also holds the tooltip.
    std::atomic<int32_t> trayMenuOpen{0};
    // Window thread: the icon is there, and the tooltip it shows.
    bool iconAdded = false;
    std::u16string tooltipShown;
    // The hold-off counts from the last left click; before the first there is
    // none (the clock may start near 0 when the program starts).
    bool leftClicked = false;
    uint32_t lastTrayClick = 0;
    int mainsTicks = 0;

    // --- The last tray menu shown; read from the control channel's thread too. ---
    std::mutex trayMenuMutex;
    TrayMenuRecord trayMenu;
};

// The status display's state in the running program. Only status/ uses it.
StatusState& statusState();

// Makes `state` the one statusState() returns (nullptr: none). Called by the
// program object when it is built and destroyed, while no monitor thread runs.
void attachStatusState(StatusState* state);

}  // namespace nelvo
