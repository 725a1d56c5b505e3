#include "modes/mode_selection.h"

#include <mutex>
#include <string>

#include "base/global_state.h"
#include "config/language_texts.h"
#include "config/settings_store.h"
#include "modes/dynamic_switching.h"
#include "modes/mode_change_lock.h"
#include "modes/mode_settings.h"
#include "modes/mode_table.h"
#include "modes/profiles.h"
#include "ui/control_ids.h"
#include "ui/main_window.h"
#include "ui/window_model.h"

namespace nelvo {

namespace {

bool isMode(int mode) { return mode >= 0 && mode < kModeCount; }

}  // namespace

int currentMode() { return windowModel().read(&ControlTable::listSelection, kModeList); }

void fillModeList() {
    // The names' texts first: the language file is read outside the model's lock.
    std::u16string names[kModeCount];
    for (int k = 0; k < kModeCount; ++k) names[k] = GetLanguageText(modeTable[static_cast<size_t>(k)].name);

    int32_t selection;
    if (globalState.SimpleSeries || acdcSwitchSetting != 1) {
        selection = static_cast<int32_t>(ReadSetting(u"profile"));
    } else {
        selection = onMainsPower() ? static_cast<int32_t>(ReadSetting(u"profileAC")) : kPowerSavingModeIndex;
    }

    windowModel().update([&](ControlTable& t) {
        // Filled once; emptied first so a second fill cannot shift the indices.
        t.clearList(kModeList);
        for (auto& name : names) t.addListItem(kModeList, std::move(name));
        // A value that names no item leaves nothing selected.
        t.setListSelection(kModeList, selection);
    });
}

void restoreStoredMode() {
    const uint32_t stored = ReadSetting(activeProfileValue());
    // 0..3 as stored; 4, absent (-1) and anything larger: Dynamic Switching.
    selectMode(stored < static_cast<uint32_t>(kDynamicSwitchingModeIndex) ? static_cast<int>(stored) : kDynamicSwitchingModeIndex);
}

void selectMode(int mode) {
    if (!isMode(mode)) return;
    std::lock_guard lock(modeChangeMutex());
    showModeWithoutApplying(mode);
    if (!globalState.SimpleSeries) applyModeSettings();
}

void showModeWithoutApplying(int mode) {
    if (!isMode(mode)) return;
    std::lock_guard lock(modeChangeMutex());
    windowModel().update(&ControlTable::setListSelection, kModeList, mode);
    showModeInPanel();
    // Dynamic Switching sets the sliders itself; the tick enables them again
    // once another mode is current.
    if (mode == kDynamicSwitchingModeIndex) enableSettingSliders(false);
}

void markModeButtons(int mode) {
    WindowModel& model = windowModel();
    model.update([mode](ControlTable& t) {
        for (int k = 0; k < kModeCount; ++k) t.setInUse(kModeButtonFirst + k, k == mode);
    });
    model.invalidate();
}

void showModeInPanel() {
    std::lock_guard lock(modeChangeMutex());
    const int mode = currentMode();
    markModeButtons(mode);
    if (!isMode(mode)) return;
    // It may change the sliders; the stored settings of mode 4 then replace them.
    if (mode == kDynamicSwitchingModeIndex) evaluateDynamicMode();
    showStoredSettings(mode);
}

void showStoredSettings(int mode) {
    if (!isMode(mode)) mode = kDynamicSwitchingModeIndex;
    std::lock_guard lock(modeChangeMutex());
    const ModeSettingValues stored = readModeSettings(mode);
    const int32_t cpuLevels = globalState.cpuLevelCount;
    WindowModel& model = windowModel();
    model.update([&](ControlTable& t) {
        showModeSettingValues(t, stored, SettingsShownBy::ModeSelection, cpuLevels);
    });
    model.invalidate();
}

void applyModeSettings() {
    // No mode reaches the plug-in on a simple-series machine.
    if (globalState.SimpleSeries) return;
    struct Panel {
        int mode;
        ModeSettingValues atSliders;
    };
    const Panel p = windowModel().read([](const ControlTable& t) {
        return Panel{t.listSelection(kModeList), valuesAtSliders(t)};
    });
    pwrApplySettings(p.mode, p.atSliders);
}

PanelSeconds panelSeconds() {
    return windowModel().read([](const ControlTable& t) { return panelSecondsOf(valuesAtSliders(t)); });
}

}  // namespace nelvo
