#pragma once
// The program's icon in the notification area, from start-up to the shutdown
// sequence: its three-line tooltip (power source, charge, remaining time) and
// the handler of its callback message, through which clicks open the window
// or a tray menu.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace nelvo {

inline constexpr int kTrayIconNumber = 128;
// The longest tooltip the notification area takes.
inline constexpr std::size_t kTrayTooltipChars = 127;
// After a left click the tooltip keeps its text this long.
inline constexpr uint32_t kTrayClickHoldOffMs = 2000;
// What the icon shows until the first tooltip with battery figures.
inline constexpr char16_t kTrayIconName[] = u"Nelvo";

// The icon's callback message, registered as "WM_TamberNotify" when the
// program is loaded.
uint32_t trayNotifyMessage();

// Clears the flag that is set while the full tray menu is open (it also holds
// the tooltip): the start-up takes clicks on the icon from here on.
void markTrayMenuClosed();

// Adds the icon with the tooltip of the power status now ("Nelvo" without a
// battery). Returns whether a notification area exists; without one the icon
// appears once a tray host starts.
bool addTrayIcon();
// Removes the icon; nothing when it is not there.
void removeTrayIcon();
bool trayIconAdded();

// The tray handler (window thread): lParam is the mouse message. Always 0.
intptr_t onTrayNotify(intptr_t lParam);

// The tooltip for the power status now: the source, the charge and the
// remaining time on three lines, cut to kTrayTooltipChars; nullopt without a
// battery (the tooltip then keeps its text). On battery power it also updates
// lifeHours and lifeMinutes.
std::optional<std::u16string> buildTrayTooltip();

// Desktop trays report no pointer resting on the icon, so the status refresh
// stands in for it: from any thread, hands the window the "pointer moved over
// the icon" message, whose handler applies the tooltip's rules (not within
// kTrayClickHoldOffMs of a left click, not while the full menu is open).
void requestTrayTooltipRefresh();
// Window timer 1 on mains power, where no status pass runs: every tenth call
// requests a tooltip refresh.
void onMainsTimerForTooltip();

// The tooltip the icon shows now (window thread).
std::u16string trayTooltipText();

}  // namespace nelvo
