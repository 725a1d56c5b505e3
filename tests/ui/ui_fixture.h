#pragma once
// A fresh main-window model with a window that records its posted messages
// and a language file whose texts are easy to recognise: every key's text is
// "<key> text", the two formats "level %d" and "speed %d".
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/command_handlers.h"
#include "base/global_state.h"
#include "base/wide_text.h"
#include "modes/mode_table.h"
#include "modes/slider_movement.h"
#include "platform/ports/platform.h"
#include "platform/ports/window_host.h"
#include "support/program_state.h"
#include "ui/brightness_hold_off.h"
#include "ui/control_handlers.h"
#include "ui/window_model.h"

namespace nelvo::test {

// Posted messages are recorded; invokeAndWait runs the call at once, as if
// this thread were the window's, unless the loop is marked ended.
class RecordingWindow : public WindowHost {
public:
    void create(WindowProcedure*) override {}
    void destroy() override {}
    void show(bool visible_) override { visible = visible_; }
    void bringToFront() override { ++broughtToFront; }
    void resize(int, int) override {}
    void setTimer(int, uint32_t) override {}
    void killTimer(int) override {}
    bool timerActive(int) override { return false; }
    void postMessage(const WindowMessage& msg) override {
        std::lock_guard lock(mutex_);
        posted_.push_back(msg);
    }
    bool invokeAndWait(const std::function<void()>& fn) override {
        if (loopEnded) return false;
        ++invoked;
        fn();
        return true;
    }
    void postQuitMessage(int) override {}
    int runMessageLoop() override { return 0; }
    void setWaitCursor(bool) override {}

    int postedCount(uint32_t message) const {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const auto& m : posted_) n += m.message == message ? 1 : 0;
        return n;
    }

    bool loopEnded = false;
    int invoked = 0;
    bool visible = false;
    int broughtToFront = 0;

private:
    mutable std::mutex mutex_;
    std::vector<WindowMessage> posted_;
};

inline std::u16string keyText(std::u16string_view key) { return std::u16string(key) + u" text"; }

class UiFixture : public ::testing::Test {
protected:
    UiFixture() {
        resetProgramState();
        std::string pattern = (std::filesystem::temp_directory_path() / "nelvo-ui-XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
        std::ofstream file(folder_ / "lang.ini");
        file << "[dynamic]\nbrightnessLevel=level %d\nCPUspeed2=speed %d\n";
        for (const auto& e : displayTimeTable) file << toUtf8(e.labelKey) << "=" << toUtf8(keyText(e.labelKey)) << "\n";
        for (const auto& e : diskTimeTable) file << toUtf8(e.labelKey) << "=" << toUtf8(keyText(e.labelKey)) << "\n";
        file.close();

        std::copy(std::begin(globalState.LanguageName), std::end(globalState.LanguageName), savedLanguage_);
        std::u16string name = fromUtf8((folder_ / "lang").string());
        EXPECT_LT(name.size(), std::size(globalState.LanguageName));
        std::fill(std::begin(globalState.LanguageName), std::end(globalState.LanguageName), u'\0');
        std::copy(name.begin(), name.end(), globalState.LanguageName);

        platform_.window = &window;
        setPlatform(&platform_);
        installSliderMovementHandler();
    }
    ~UiFixture() override {
        setPlatform(nullptr);
        resetProgramState();
        std::copy(std::begin(savedLanguage_), std::end(savedLanguage_), globalState.LanguageName);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    WindowModel& model() { return windowModel(); }

    RecordingWindow window;

private:
    Platform platform_;
    std::filesystem::path folder_;
    char16_t savedLanguage_[sizeof(GlobalState::LanguageName) / sizeof(char16_t)] = {};
};

}  // namespace nelvo::test
