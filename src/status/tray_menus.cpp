/*
 * Builds the two tray menus from the stored settings and device states and runs them through the
 * popup menu port. Each show function builds its items afresh, records them in
 * statusState().trayMenu, brings the window forward, tracks the menu, marks the record closed and
 * posts the choice. The record is written and read under trayMenuMutex, while trayMenuOpen is a
 * separate atomic flag that the full menu alone sets.
 */
#include "status/tray_menus.h"

#include <mutex>
#include <string_view>

#include "base/global_state.h"
#include "base/relaxed.h"
#include "config/language_texts.h"
#include "config/settings_store.h"
#include "devices/device_features.h"
#include "modes/mode_table.h"
#include "modes/profiles.h"
#include "platform/ports/platform.h"
#include "platform/ports/window_host.h"
#include "status/tray_icon.h"
#include "status/status_state.h"

namespace nelvo {

namespace {

// textKey is a lookup key for GetLanguageText, not the text shown; for the modes, the name in
// modeTable serves as that key.
struct FullItem {
    uint32_t command;
    std::u16string_view textKey;
};

// The order matters: fullTrayMenu makes the first entry the default item and finds mode n at index
// 3 + n, so an entry added before the modes shifts the check mark.
constexpr FullItem kFullMenu[] = {
    {kTrayExitCommand, u"Quit"},
    {kTrayShowCommand, u"Show"},
    {kTrayAboutCommand, u"About"},
    {kTrayFirstModeCommand + 0, modeTable[0].name},
    {kTrayFirstModeCommand + 1, modeTable[1].name},
    {kTrayFirstModeCommand + 2, modeTable[2].name},
    {kTrayFirstModeCommand + 3, modeTable[3].name},
    {kTrayFirstModeCommand + 4, modeTable[4].name},
    {kTrayDefaultCommand, u"Default"},
};


void remember(const std::vector<MenuItem>& items, bool open) {
    std::lock_guard lock(statusState().trayMenuMutex);
    statusState().trayMenu.items = items;
    statusState().trayMenu.open = open;
}

// Clears only the open flag; the items stay, so lastTrayMenu can still report the last menu shown.
void markClosed() {
    std::lock_guard lock(statusState().trayMenuMutex);
    statusState().trayMenu.open = false;
}

// The mode whose item carries the check mark: "profile", or with auto-switching
// on, "profileAC" on mains power and Power Saving on battery.
int32_t storedModeForMenu() {
    // Any value of ACDCswitch other than 1 counts as switched off.
    if (ReadSetting(u"ACDCswitch") != 1) return static_cast<int32_t>(ReadSetting(u"profile"));
    return onMainsPower() ? static_cast<int32_t>(ReadSetting(u"profileAC")) : 0;
}

// Both icons are the same, so highlighting an item does not change its mark.
MenuItem simpleItem(uint32_t command, std::u16string_view textKey, int icon) {
    MenuItem item;
    item.command = command;
    item.text = GetLanguageText(textKey);
    item.ownerDrawn = true;
    item.width = kSimpleItemWidth + globalState.trayMenuExtraWidth;
    item.height = kSimpleItemHeight;
    item.normalIcon = icon;
    item.highlightIcon = icon;
    return item;
}

// A supported feature whose stored choice is neither of the two offered values stays out of the
// menu.
bool offered(DeviceId id) {
    const int32_t choice = deviceFeature(id).storedChoice.load(kRelaxed);
    return deviceSupported(id) && (choice == kChoiceOfferedOff || choice == kChoiceOfferedOn);
}

// TrackPopupMenu posts the chosen command to the owner window.
void post(uint32_t command) {
    // Command 0 means nothing was chosen, so no message is posted.
    if (command != 0) platform().window->postMessage({WM_COMMAND, command, 0});
}

}  // namespace

std::vector<MenuItem> fullTrayMenu() {
    std::vector<MenuItem> items;
    for (const FullItem& entry : kFullMenu) {
        MenuItem item;
        item.command = entry.command;
        item.text = GetLanguageText(entry.textKey);
        items.push_back(std::move(item));
    }
    items.front().isDefault = true;
    // With mode 2 the mark goes on items[5], after Quit, Show, About and modes 0 and 1.
    const int32_t mode = storedModeForMenu();
    // Another value leaves the marks as the menu has them: none.
    if (mode >= 0 && mode < kModeCount) items[3 + mode].checked = true;
    return items;
}

std::vector<MenuItem> simpleTrayMenu() {
    std::vector<MenuItem> items;
    items.push_back(simpleItem(kSimpleDefaultCommand, u"Default", kUntickedIcon));
    // The range may hold numbers that belong to no feature; a null lookup skips them before info
    // is used.
    for (int command = kFirstDeviceCommand; command <= kLastDeviceCommand; ++command) {
        const DeviceFeatureInfo* info = deviceFeatureByCommand(command);
        if (!info || !offered(info->id)) continue;
        const bool ticked = deviceFeature(info->id).menuTick.load(kRelaxed) == 1;
        items.push_back(simpleItem(static_cast<uint32_t>(command), info->trayTextKey,
                                   ticked ? kTickedIcon : kUntickedIcon));
        // Default carries the ticked mark while Long battery is offered unticked.
        if (info->id == DeviceId::LongBattery) {
            // Default was pushed before the loop, so front() is that item. With Long battery
            // ticked, Default gets icon 168; unticked, it gets 166. If Long battery is not
            // offered, Default keeps its unticked icon.
            const int icon = ticked ? kUntickedIcon : kTickedIcon;
            items.front().normalIcon = icon;
            items.front().highlightIcon = icon;
        }
    }
    items.push_back(simpleItem(kSimpleExitCommand, u"Quit", kUntickedIcon));
    items.push_back(simpleItem(kSimpleAboutCommand, u"About", kUntickedIcon));
    return items;
}

void showFullTrayMenu() {
    Platform& p = platform();
    // Leaves before the flag below is set; otherwise trayMenuOpen would stay 1 with no menu on
    // screen.
    if (!p.popupMenu->exists()) return;
    statusState().trayMenuOpen.store(1, kRelaxed);
    const std::vector<MenuItem> items = fullTrayMenu();
    remember(items, true);
    // On Windows, a popup menu whose owner is not in the foreground may stay open when the user
    // clicks elsewhere, so this comes before track.
    p.window->bringToFront();
    const uint32_t chosen = p.popupMenu->track(items, MenuAlign::Right);
    markClosed();
    post(chosen);
    statusState().trayMenuOpen.store(0, kRelaxed);
}

// Same sequence as the full menu, but trayMenuOpen is left alone and the menu is aligned left.
void showSimpleTrayMenu() {
    Platform& p = platform();
    if (!p.popupMenu->exists()) return;
    const std::vector<MenuItem> items = simpleTrayMenu();
    remember(items, true);
    p.window->bringToFront();
    const uint32_t chosen = p.popupMenu->track(items, MenuAlign::Left);
    markClosed();
    post(chosen);
}

// Returns a copy made under the lock, so the caller's items do not change when another menu is
// shown.
TrayMenuRecord lastTrayMenu() {
    std::lock_guard lock(statusState().trayMenuMutex);
    return statusState().trayMenu;
}


}  // namespace nelvo
