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
#include "support/fake_battery_devices.h"
#include "support/fake_platform.h"
#include "ui/brightness_hold_off.h"
#include "ui/control_ids.h"
#include "ui/window_model.h"

namespace nelvo::test {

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
        // A battery (4000 of 4400 mWh, no status figures, named BAT) or an empty slot.
        battery.information.designedCapacity = 4400;
        battery.information.fullChargedCapacity = 4000;
        battery.status = BatteryStatus{};
        battery.deviceName = battery.manufacturer = u"BAT";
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
    FakeBatteryDevices battery;
};

}  // namespace nelvo::test
