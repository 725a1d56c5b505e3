/*
 * Runs the notification-area icon: adds and removes it, keeps its tooltip current and answers its
 * mouse messages. Clicks and pointer moves arrive through onTrayNotify(), which opens the window,
 * shows a menu or rebuilds the tooltip. Timed refreshes take the same path, as a posted pointer
 * move, so the click hold-off and the open-menu flag hold them back too. The icon's state lives in
 * statusState(), and tooltipShown is compared with each new text to skip needless updates.
 */
#include "status/tray_icon.h"

#include <array>
#include <string_view>

#include "base/global_state.h"
#include "base/relaxed.h"
#include "base/wide_format.h"
#include "config/language_texts.h"
#include "hardware/battery_query.h"
#include "platform/ports/clock.h"
#include "platform/ports/debug_output.h"
#include "platform/ports/mouse_messages.h"
#include "platform/ports/platform.h"
#include "platform/ports/power_status_source.h"
#include "platform/ports/registered_messages.h"
#include "platform/ports/tray_icon.h"
#include "platform/ports/window_host.h"
#include "status/battery_status.h"
#include "status/tray_menus.h"
#include "ui/window_visibility.h"
#include "status/status_state.h"

namespace nelvo {

namespace {

// Mains timer ticks (1 s) between two tooltip refreshes: the status pass's
// pace while the window is hidden.
constexpr int kMainsTicksPerTooltip = 10;

// One number for both uses: the icon's callback message and the refresh this program posts to
// itself.
const uint32_t notifyMessage = registerWindowMessage(u"WM_TamberNotify");

uint32_t now() {
    return platform().clock->tickCount();
}

void setTooltip(const std::u16string& text) {
    if (!statusState().iconAdded || text == statusState().tooltipShown) return;
    statusState().tooltipShown = text;
    platform().trayIcon->modifyTooltip(text);
}

void onPointerOverIcon() {
    // Unsigned subtraction stays right when the tick count wraps: a click at 0xFFFFFF00 seen at
    // 0x100 is 512 ms old.
    if (statusState().leftClicked && now() - statusState().lastTrayClick < kTrayClickHoldOffMs) return;
    if (statusState().trayMenuOpen.load(kRelaxed) != 0) return;
    // Without a battery there is no text, and the tooltip stays as it is.
    if (auto text = buildTrayTooltip()) setTooltip(*text);
}

void onLeftClick() {
    WindowHost* window = platform().window;
    // A simple-series machine has no window to open.
    if (!globalState.SimpleSeries && window->exists()) {
        if (globalState.windowShown.load(kRelaxed) == 0) {
            window->postMessage({WM_COMMAND, static_cast<uintptr_t>(kShowCommand), 0});
            // Set right after posting, so a further click does not post the command again while
            // the flag stands.
            globalState.windowShown.store(1, kRelaxed);
            window->bringToFront();
        }
        window->show(true);
        window->bringToFront();
    }
    // Also done on a simple-series machine: the click ends the menu's hold on the tooltip and
    // starts the timed one.
    statusState().trayMenuOpen.store(0, kRelaxed);
    statusState().leftClicked = true;
    statusState().lastTrayClick = now();
}

}  // namespace

uint32_t trayNotifyMessage() { return notifyMessage; }

// Builds three lines: power source, charge and remaining time. A line status other than 0 or 1
// leaves the first and third empty. The battery count is checked after the power status, so on
// battery power the shared life figures are updated even when nullopt is returned.
std::optional<std::u16string> buildTrayTooltip() {
    Platform& p = platform();
    SystemPowerStatus status;
    if (!p.powerStatus->read(status)) status = SystemPowerStatus{};
    std::u16string source;
    std::u16string remaining;
    if (status.acLineStatus == 0) {
        source = formatWideArgs(GetLanguageText(u"pwrSource"), GetLanguageText(u"Battery"));
        if (status.batteryLifeTime == SystemPowerStatus::kUnknownLifeTime) {
            statusState().lifeHours.store(0, kRelaxed);
            statusState().lifeMinutes.store(0, kRelaxed);
        } else {
            // 9000 seconds give 2 hours here and 30 minutes below.
            statusState().lifeHours.store(static_cast<int32_t>(status.batteryLifeTime / 3600), kRelaxed);
            statusState().lifeMinutes.store(static_cast<int32_t>((status.batteryLifeTime / 60) % 60), kRelaxed);
        }
        remaining = formatWideArgs(GetLanguageText(u"BatteryLifeTimeA"), statusState().lifeHours.load(kRelaxed),
                                   statusState().lifeMinutes.load(kRelaxed));
    } else if (status.acLineStatus == 1) {
        source = formatWideArgs(GetLanguageText(u"pwrSource"), GetLanguageText(u"AC"));
        remaining = GetLanguageText(u"BatteryLifeTimeB");
    }
    BatteryRecord record;
    int32_t count = 0;
    queryBattery(record, count);
    if (count <= 0) return std::nullopt;
    const std::u16string charge =
        formatWideArgs(GetLanguageText(u"Battery Charge :%d%%"), status.batteryLifePercent);
    const std::array<FormatArg, 3> lines{FormatArg(source), FormatArg(charge), FormatArg(remaining)};
    return formatWide(u"%s\n %s\n %s", lines, kTrayTooltipChars);
}

bool addTrayIcon() {
    TrayIcon* icon = platform().trayIcon;
    // Without the facility nothing is added, not even an icon waiting for
    // a notification area.
    if (!icon->exists()) return false;
    // With no battery the icon's name stands in for the tooltip.
    statusState().tooltipShown = buildTrayTooltip().value_or(kTrayIconName);
    // Set whatever add() returns, so later tooltip changes and removeTrayIcon() still reach the
    // icon after a false result.
    statusState().iconAdded = true;
    return icon->add(kTrayIconNumber, statusState().tooltipShown, notifyMessage);
}

void removeTrayIcon() {
    if (!statusState().iconAdded) return;
    platform().trayIcon->remove();
    statusState().iconAdded = false;
}

bool trayIconAdded() { return statusState().iconAdded; }

intptr_t onTrayNotify(intptr_t lParam) {
    // lParam carries the mouse message.
    switch (static_cast<uint32_t>(lParam)) {
    case WM_MOUSEMOVE: onPointerOverIcon(); break;
    case WM_LBUTTONDOWN: onLeftClick(); break;
    case WM_RBUTTONDOWN:
        if (globalState.SimpleSeries) showSimpleTrayMenu();
        else showFullTrayMenu();
        break;
    case WM_MOUSELEAVE:
        // Lets pointer moves refresh the tooltip again.
        statusState().trayMenuOpen.store(0, kRelaxed);
        platform().debugOutput->write(u"mouse leave\n");
        break;
    default: break;
    }
    return 0;
}

void requestTrayTooltipRefresh() {
    // Posted rather than called, so the tooltip state, which has no lock, is touched from the
    // window's message handling.
    platform().window->postMessage({notifyMessage, static_cast<uintptr_t>(kTrayIconNumber), WM_MOUSEMOVE});
}

void onMainsTimerForTooltip() {
    // Nine calls just count; the tenth starts over and asks for a refresh.
    if (++statusState().mainsTicks < kMainsTicksPerTooltip) return;
    statusState().mainsTicks = 0;
    requestTrayTooltipRefresh();
}

std::u16string trayTooltipText() { return statusState().tooltipShown; }

void markTrayMenuClosed() { statusState().trayMenuOpen.store(0, kRelaxed); }


}  // namespace nelvo
