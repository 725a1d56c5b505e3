/*
 * Checks how a brightness key press, flagged in BrightnessChanged, reaches the slider, its label
 * and the plug-in through refreshStatus(). The level comes from the controller register that
 * BrightnessPort selects, and handling it clears the flag. A running hold-off delays this without
 * losing the key press.
 */
#include "status/brightness_mirror.h"

#include <gtest/gtest.h>

#include "status/battery_status.h"
#include "status/status_fixture.h"

namespace nelvo::test {
namespace {

constexpr int32_t kPort = 90;

class BrightnessMirrorTest : public StatusFixture {
protected:
    // The base constructor has already set the slider range to 0 to 7. Position 2 differs from the
    // register's level, 0xF5 & 7 = 5, so a move is visible.
    BrightnessMirrorTest() {
        globalState.BrightnessPort = kPort;
        // Level 5 in the low three bits; the other bits belong to the controller.
        fp.vesk.registers[kPort] = 0xF5;
        setPower(1, 1);
        windowModel().update(&ControlTable::setSliderPos, kBrightnessSlider, 2);
    }
};

TEST_F(BrightnessMirrorTest, AKeyPressMovesTheSliderAndTellsThePlugin) {
    globalState.BrightnessChanged = 1;
    refreshStatus();

    EXPECT_EQ(windowModel().read(&ControlTable::sliderPos, kBrightnessSlider), 5);
    EXPECT_EQ(windowModel().read(&ControlTable::text, kBrightnessLabel), u"level 5");
    // Comparing the whole list also proves that the plug-in was called just once.
    EXPECT_EQ(pluginCalls("WriteBrightness"), (std::vector<std::string>{"WriteBrightness 5"}));
    EXPECT_EQ(globalState.BrightnessChanged.load(), 0);
}

TEST_F(BrightnessMirrorTest, NothingHappensWithoutAKeyPress) {
    refreshStatus();
    EXPECT_EQ(windowModel().read(&ControlTable::sliderPos, kBrightnessSlider), 2);
    EXPECT_TRUE(pluginCalls("WriteBrightness").empty());
}

TEST_F(BrightnessMirrorTest, TheSliderRangeBoundsTheLevel) {
    // A narrower slider takes the nearest position, and that position is
    // what the label and the plug-in get.
    windowModel().update(&ControlTable::setSliderRange, kBrightnessSlider, 0, 3);
    globalState.BrightnessChanged = 1;
    refreshStatus();
    EXPECT_EQ(windowModel().read(&ControlTable::text, kBrightnessLabel), u"level 3");
    EXPECT_EQ(pluginCalls("WriteBrightness"), (std::vector<std::string>{"WriteBrightness 3"}));
}

TEST_F(BrightnessMirrorTest, AKeyPressDuringTheHoldOffWaitsForItsEnd) {
    holdOffBrightnessMirror(kBrightnessHoldOffCount);
    globalState.BrightnessChanged = 1;

    // The status passes of the tick: count down, then refresh.
    for (int pass = 1; pass < kBrightnessHoldOffCount; ++pass) {
        countDownBrightnessHoldOff();
        refreshStatus();
        ASSERT_EQ(windowModel().read(&ControlTable::sliderPos, kBrightnessSlider), 2) << "pass " << pass;
        // The flag must stay set while waiting; clearing it here would lose the key press.
        ASSERT_EQ(globalState.BrightnessChanged.load(), 1);
    }
    EXPECT_TRUE(pluginCalls("WriteBrightness").empty());

    // This step reaches 0, and the refresh after it mirrors the level in the same pass. Refreshing
    // before counting down would delay it by one pass.
    countDownBrightnessHoldOff();
    refreshStatus();
    EXPECT_EQ(brightnessHoldOffLeft(), 0);
    EXPECT_EQ(windowModel().read(&ControlTable::sliderPos, kBrightnessSlider), 5);
    EXPECT_EQ(pluginCalls("WriteBrightness"), (std::vector<std::string>{"WriteBrightness 5"}));
    EXPECT_EQ(globalState.BrightnessChanged.load(), 0);
}

TEST_F(BrightnessMirrorTest, HoldOffCountsDownToZeroAndStops) {
    holdOffBrightnessMirror(2);
    countDownBrightnessHoldOff();
    EXPECT_EQ(brightnessHoldOffLeft(), 1);
    countDownBrightnessHoldOff();
    // One call more than the count: 2, 1, 0 and then still 0, never negative.
    countDownBrightnessHoldOff();
    EXPECT_EQ(brightnessHoldOffLeft(), 0);
}

}  // namespace
}  // namespace nelvo::test
