#pragma once
// The recording platform with the plug-in bound, a fresh main-window model and
// a language file whose texts are easy to recognise: every key's text is
// "<key> text", the two level formats "level %d" and "speed %d".
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/global_state.h"
#include "base/wide_text.h"
#include "config/settings_store.h"
#include "hardware/power_plugin.h"
#include "modes/dynamic_switching.h"
#include "modes/mode_settings.h"
#include "modes/mode_table.h"
#include "monitor/processor_load.h"
#include "support/fake_platform.h"
#include "ui/control_handlers.h"
#include "ui/control_ids.h"
#include "ui/main_window.h"
#include "ui/window_model.h"
#include "support/key_text.h"

namespace nelvo::test {

// A mode's six stored values as the test writes them.
struct StoredSettings {
    uint32_t brightness;
    uint32_t cpu;
    uint32_t videoOff;
    uint32_t HDoff;
    uint32_t sleeping;
    uint32_t hibernation;
};

class ModesFixture : public ::testing::Test {
protected:
    ModesFixture() {
        // FakePlatform has put the record back to its presets.
        std::string texts = "[dynamic]\nbrightnessLevel=level %d\nCPUspeed2=speed %d\n";
        auto line = [&texts](std::u16string_view key) { texts += toUtf8(key) + "=" + toUtf8(keyText(key)) + "\n"; };
        for (const ModeSettingName& setting : modeSettingNames) {
            for (const auto& e : settingTimes(setting.id)) line(e.labelKey);
        }
        for (const auto& m : modeTable) line(m.name);
        fp.writeFile("lang.ini", texts);
        const std::u16string name = fromUtf8((fp.folder() / "lang").string());
        std::copy(name.begin(), name.end(), globalState.LanguageName);

        EXPECT_TRUE(loadPowerPlugin(powerPluginPath(6)));
        EXPECT_EQ(bindPowerPlugin(), 0);
        globalState.SeriesNumber = 12;
        globalState.cpuLevelCount = 5;
        // Dynamic Switching's thresholds: load bands 20, 50 and 80 percent,
        // three evaluations, charge steps 20 to 90 percent.
        globalState.MLoading = 20;
        globalState.MPLoading = 50;
        globalState.HLoading = 80;
        globalState.TimeCount = 3;
        globalState.BatteryInterval1 = 20;
        globalState.BatteryInterval2 = 40;
        globalState.BatteryInterval3 = 60;
        globalState.BatteryInterval4 = 80;
        globalState.BatteryInterval5 = 90;

        // FakePlatform has reset the program's state; the panel as start-up leaves it.
        setBrightnessRange();
        fp.registry.createKey(kMainKey);
        for (const auto& m : modeTable) fp.registry.createKey(settingsKeyPath(std::u16string(m.name).c_str()));
        fp.trace_.clear();
    }

    void putRoot(const char16_t* name, uint32_t value) { fp.registry.putDword(kMainKey, name, value); }
    void store(int mode, const StoredSettings& s) {
        const std::u16string key = settingsKeyPath(std::u16string(modeTable[static_cast<size_t>(mode)].name).c_str());
        fp.registry.putDword(key, u"brightness", s.brightness);
        fp.registry.putDword(key, u"CPU", s.cpu);
        fp.registry.putDword(key, u"videoOff", s.videoOff);
        fp.registry.putDword(key, u"HDoff", s.HDoff);
        fp.registry.putDword(key, u"sleeping", s.sleeping);
        fp.registry.putDword(key, u"hibernation", s.hibernation);
    }
    void setPower(uint8_t acLine, uint8_t percent = 80) {
        fp.powerStatus.status.acLineStatus = acLine;
        fp.powerStatus.status.batteryLifePercent = percent;
    }

    // The plug-in's calls named `name` ("pwrApply 0 2 ..."), oldest first.
    std::vector<std::string> pluginCalls(const std::string& name) const {
        std::vector<std::string> found;
        for (const auto& line : fp.trace())
            if (line.rfind(name + " ", 0) == 0 || line == name) found.push_back(line);
        return found;
    }
    // Every plug-in entry the modes use.
    std::vector<std::string> modeCalls() const {
        std::vector<std::string> found;
        for (const auto& line : fp.trace())
            if (line.rfind("pwrApply", 0) == 0 || line.rfind("DynamicSwitch", 0) == 0) found.push_back(line);
        return found;
    }

    struct Panel {
        int pos[6];
        std::u16string labels[6];
    };
    Panel panel() const {
        Panel p;
        for (int i = 0; i < 6; ++i) {
            p.pos[i] = windowModel().read(&ControlTable::sliderPos, kBrightnessSlider + i);
            p.labels[i] = windowModel().read(&ControlTable::text, kBrightnessLabel + i);
        }
        return p;
    }
    std::vector<int> buttonsInUse() const {
        std::vector<int> inUse;
        for (int b = kModeButtonFirst; b <= kModeButtonLast; ++b)
            if (windowModel().read(&ControlTable::inUse, b)) inUse.push_back(b);
        return inUse;
    }

    FakePlatform fp;
};

}  // namespace nelvo::test
