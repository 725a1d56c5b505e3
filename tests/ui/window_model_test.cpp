/*
 * Checks the model that holds the window's controls, and how it asks for paints. Changes go in
 * through update() and come back through read(), control() or a snapshot, while invalidate() posts
 * WM_PAINT and leaves a pending mark that beginRepaint() takes. The fake window counts the posted
 * messages. One test sets a writer thread against a painting thread, and the last runs the panel's
 * start-up steps and reads the controls they leave.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/global_state.h"
#include "ui/control_ids.h"
#include "ui/main_window.h"
#include "ui_fixture.h"

namespace nelvo {
namespace {

using WindowModelTest = test::UiFixture;

TEST_F(WindowModelTest, RepaintRequestsCoalesceUntilThePaintBegins) {
    model().invalidate();
    model().invalidate();
    model().invalidate();
    EXPECT_EQ(window.postedCount(WM_PAINT), 1);
    EXPECT_TRUE(model().repaintPending());

    // Taking the repaint clears the mark, so the next invalidate() posts again: 1 + 1 = 2 in all.
    model().beginRepaint();
    EXPECT_FALSE(model().repaintPending());
    model().invalidate();
    EXPECT_EQ(window.postedCount(WM_PAINT), 2) << "a change after the paint began needs a new paint";
}

TEST_F(WindowModelTest, WithoutAWindowNothingIsPostedOrLeftPending) {
    // A mark set with no window would stay, as no paint would come to clear it, and later requests
    // would be swallowed.
    setPlatform(nullptr);
    model().invalidate();
    EXPECT_FALSE(model().repaintPending());
}

TEST_F(WindowModelTest, ThePaintMessageTakesThePendingRepaint) {
    model().update(&ControlTable::setText, kBrightnessLabel, u"level 5");
    model().invalidate();
    onPaintMessage();
    EXPECT_FALSE(model().repaintPending());
    // The paint took the mark, not the data: beginRepaint() with nothing pending still returns the
    // current controls.
    EXPECT_EQ(model().beginRepaint().controls.text(kBrightnessLabel), u"level 5");
}

TEST_F(WindowModelTest, SnapshotIsACopy) {
    WindowSnapshot before = model().snapshot();
    model().update(&ControlTable::setSliderPos, kSleepSlider, 9);
    EXPECT_EQ(before.sliderPos(kSleepSlider), 0);
    EXPECT_EQ(model().snapshot().sliderPos(kSleepSlider), 9);
    EXPECT_EQ(model().control(kSleepSlider).pos, 9);
    EXPECT_EQ(model().control(4242).id, 0);
}

// Run under TSan: the monitor thread's writes against the window thread's
// snapshots and paints.
TEST_F(WindowModelTest, OneThreadWritesWhileAnotherSnapshots) {
    // Set before the writer starts: the first snapshot may come ahead of the first write, and the
    // checks already expect a position in 0..7 and matching text.
    model().update(&ControlTable::setSliderRange, kBrightnessSlider, 0, 7);
    model().update(&ControlTable::setText, kBatteryPercentLabel, u"50%");
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i) {
            // i % 8 stays in 0..7; i = 9 gives position 1. This and the next update lock
            // separately, so a snapshot may fall between them and the reader does not compare the
            // two.
            model().update(&ControlTable::setSliderPos, kBrightnessSlider, i % 8);
            model().update(&ControlTable::setText, kBrightnessLabel, u"level " + std::u16string(1, char16_t(u'0' + i % 8)));
            model().update([i](ControlTable& t) {
                t.setShown(kBatteryPercentLabel, i % 2 == 0);
                t.setText(kBatteryPercentLabel, i % 2 == 0 ? u"50%" : u"");
            });
            model().invalidate();
        }
        stop = true;
    });
    int consistent = 0;
    do {  // at least one snapshot, however fast the writer is
        WindowSnapshot s = model().beginRepaint().controls;
        const bool shown = s.shown(kBatteryPercentLabel);
        // Changed under one lock, the flag and the text are never seen half-done.
        EXPECT_EQ(s.text(kBatteryPercentLabel), shown ? u"50%" : u"");
        EXPECT_GE(s.sliderPos(kBrightnessSlider), 0);
        EXPECT_LE(s.sliderPos(kBrightnessSlider), 7);
        ++consistent;
    } while (!stop);
    writer.join();
    EXPECT_GT(consistent, 0);
    // How many of the 2000 requests post depends on how the threads interleave, so only a lower
    // bound is certain.
    EXPECT_GE(window.postedCount(WM_PAINT), 1);
}

TEST_F(WindowModelTest, StartUpPanelSteps) {
    globalState.ACDCswitch = -1;  // absent: the box still shows ticked
    initPanelButtons();
    // The box keeps the tick it was given; changing the flag afterwards does not reach the
    // control.
    globalState.ACDCswitch = 0;
    EXPECT_TRUE(model().read(&ControlTable::checked, kAcDcSwitchCheckBox));
    EXPECT_FALSE(model().read(&ControlTable::windowEnabled, kApplyButton));
    EXPECT_FALSE(model().read(&ControlTable::windowEnabled, kCancelButton));
    EXPECT_TRUE(model().read(&ControlTable::windowEnabled, kDefaultButton));
    EXPECT_FALSE(model().read(&ControlTable::inUse, kManualButton));
    EXPECT_FALSE(model().read(&ControlTable::inUse, kCloseButton));

    enableSettingSliders(false);
    for (int s = kFirstSettingSlider; s <= kLastSettingSlider; ++s) EXPECT_FALSE(model().read(&ControlTable::windowEnabled, s)) << s;
    enableSettingSliders(true);
    for (int s = kFirstSettingSlider; s <= kLastSettingSlider; ++s) EXPECT_TRUE(model().read(&ControlTable::windowEnabled, s)) << s;

    // Beyond the range about to be set: setBrightnessRange() makes it 0..7 and pulls the 12 back
    // to 7.
    model().update(&ControlTable::setSliderPos, kBrightnessSlider, 12);
    setBrightnessRange();
    EXPECT_EQ(model().read(&ControlTable::sliderMin, kBrightnessSlider), 0);
    EXPECT_EQ(model().read(&ControlTable::sliderMax, kBrightnessSlider), 7);
    EXPECT_EQ(model().read(&ControlTable::sliderPos, kBrightnessSlider), 7);
}

}  // namespace
}  // namespace nelvo
