#pragma once
// A fresh main-window model with a window that records its posted messages
// and a language file whose texts are easy to recognise: every key's text is
// "<key> text", the two formats "level %d" and "speed %d".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/command_handlers.h"
#include "base/global_state.h"
#include "base/wide_text.h"
#include "modes/mode_settings.h"
#include "modes/mode_table.h"
#include "modes/slider_movement.h"
#include "platform/ports/platform.h"
#include "support/fake_window_host.h"
#include "support/program_state.h"
#include "support/temp_folder.h"
#include "ui/brightness_hold_off.h"
#include "ui/control_handlers.h"
#include "ui/window_model.h"
#include "support/key_text.h"

namespace nelvo::test {

class UiFixture : public ::testing::Test {
protected:
    UiFixture() {
        resetProgramState();
        std::string texts = "[dynamic]\nbrightnessLevel=level %d\nCPUspeed2=speed %d\n";
        for (const ModeSettingName& setting : modeSettingNames) {
            for (const auto& e : settingTimes(setting.id))
                texts += toUtf8(e.labelKey) + "=" + toUtf8(keyText(e.labelKey)) + "\n";
        }
        folder_.write("lang.ini", texts);

        std::copy(std::begin(globalState.LanguageName), std::end(globalState.LanguageName), savedLanguage_);
        std::u16string name = fromUtf8((folder_ / "lang").string());
        EXPECT_LT(name.size(), std::size(globalState.LanguageName));
        std::fill(std::begin(globalState.LanguageName), std::end(globalState.LanguageName), u'\0');
        std::copy(name.begin(), name.end(), globalState.LanguageName);

        window.windowThread = WindowThread::Inline;
        platform_.window = &window;
        setPlatform(&platform_);
        installSliderMovementHandler();
    }
    ~UiFixture() override {
        setPlatform(nullptr);
        resetProgramState();
        std::copy(std::begin(savedLanguage_), std::end(savedLanguage_), globalState.LanguageName);
    }

    WindowModel& model() { return windowModel(); }

    // Posted messages are recorded; invokeAndWait runs the call at once, as if
    // this thread were the window's, unless the loop is marked ended.
    FakeWindowHost window;

private:
    Platform platform_;
    TempFolder folder_{"ui"};
    char16_t savedLanguage_[sizeof(GlobalState::LanguageName) / sizeof(char16_t)] = {};
};

}  // namespace nelvo::test
