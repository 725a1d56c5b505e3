#pragma once
// The recording platform with the plug-in bound, a battery in its slot, a
// fresh main-window model and a language file whose texts are short and easy
// to recognise.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/global_state.h"
#include "base/wide_text.h"
#include "hardware/power_plugin.h"
#include "monitor/processor_load.h"
#include "platform/ports/battery_devices.h"
#include "status/battery_status.h"
#include "status/charging_estimate.h"
#include "support/fake_platform.h"
#include "ui/brightness_hold_off.h"
#include "ui/control_ids.h"
#include "ui/window_model.h"

namespace nelvo::test {

// A battery slot that holds a battery or is empty.
class SlotBatteryDevices : public BatteryDevices {
public:
    std::optional<uint32_t> queryTag(unsigned device) override {
        if (device != 0) return std::nullopt;
        return present ? 5u : 0u;
    }
    bool queryInformation(unsigned, uint32_t tag, BatteryInformation& out) override {
        out = BatteryInformation{BatteryInformation::kSystemBattery, {'L', 'I', 'O', 'N'}, 4400, 4000};
        return tag == 5;
    }
    bool queryStatus(unsigned, uint32_t tag, BatteryStatus& out) override {
        out = BatteryStatus{};
        return tag == 5;
    }
    bool queryText(unsigned, uint32_t tag, BatteryText, std::u16string& out) override {
        out = u"BAT";
        return tag == 5;
    }
    bool present = true;
};

class StatusFixture : public ::testing::Test {
protected:
    StatusFixture() {
        fp.writeFile("lang.ini",
                     "[dynamic]\n"
                     "Charging Time:=Time\n"
                     "FullCharged=Full\n"
                     "No Charging=Idle\n"
                     "HourMin=%d h %d min\n"
                     "chargeTimeM=%s %d:%02d\n"
                     "chargeTimeFull=%s full\n"
                     "brightnessLevel=level %d\n");
        const std::u16string name = fromUtf8((fp.folder() / "lang").string());
        std::copy(name.begin(), name.end(), globalState.LanguageName);

        EXPECT_TRUE(loadPowerPlugin(powerPluginPath(6)));
        EXPECT_EQ(bindPowerPlugin(), 0);
        fp.platform.batteryDevices = &battery;
        // FakePlatform has reset the program's state.
        windowModel().update(&ControlTable::setSliderRange, kBrightnessSlider, 0, 7);
        fp.trace_.clear();
    }

    void setPower(uint8_t acLine, uint8_t flag, uint8_t percent = 80,
                  uint32_t lifeTime = SystemPowerStatus::kUnknownLifeTime) {
        fp.powerStatus.status = {acLine, flag, percent, lifeTime, SystemPowerStatus::kUnknownLifeTime};
    }
    void putWord(uint32_t reg, uint32_t value) {
        fp.vesk.registers[reg] = value & 0xFF;
        fp.vesk.registers[reg + 1] = (value >> 8) & 0xFF;
    }
    // The plug-in's calls named `name`, oldest first.
    std::vector<std::string> pluginCalls(const std::string& name) const {
        std::vector<std::string> found;
        for (const auto& line : fp.trace())
            if (line.rfind(name + " ", 0) == 0 || line == name) found.push_back(line);
        return found;
    }

    FakePlatform fp;
    SlotBatteryDevices battery;
};

}  // namespace nelvo::test
