/*
 * Exercises the slider handler against the window model. Each test puts the panel into a known
 * state, writes a slider position, runs the handler and reads back positions, ranges, labels and
 * buttons. Most cases concern the tie between sleep and hibernate: moving sleep can push hibernate
 * up, and moving hibernate is limited by where sleep stands at that moment.
 */
#include <gtest/gtest.h>

#include "modes/slider_movement.h"
#include "ui/control_ids.h"
#include "ui/control_input.h"
#include "ui/ui_fixture.h"

namespace nelvo {
namespace {

using test::keyText;

// The panel as a mode shows it: sleep at `sleep`, hibernate at `hibernate`.
class SliderMovementTest : public test::UiFixture {
protected:
    // The hibernate range starts at the sleep position, so `hibernate` should not be below
    // `sleep`. The label "before" is a marker that shows whether the handler rewrote the text, and
    // Apply and Cancel start disabled so that enabling them can be seen.
    void showPanel(int sleep, int hibernate) {
        model().update([&](ControlTable& t) {
            t.setSliderRange(kBrightnessSlider, 0, 7);
            t.setSliderRange(kCpuSpeedSlider, 0, 4);
            t.setSliderRange(kDisplayOffSlider, 0, 15);
            t.setSliderRange(kDiskOffSlider, 0, 13);
            t.setSliderRange(kSleepSlider, 0, 15);
            t.setSliderPos(kSleepSlider, sleep);
            t.setSliderRange(kHibernateSlider, sleep, 16);
            t.setSliderPos(kHibernateSlider, hibernate);
            t.setText(kHibernateLabel, u"before");
            t.enableWindow(kApplyButton, false);
            t.enableWindow(kCancelButton, false);
        });
    }
    // The position goes into the model first, because the handler is given only the slider's id.
    void drag(int slider, int position) {
        model().update(&ControlTable::setSliderPos, slider, position);
        onSliderMoved(slider);
    }
};

// The pushed position is sleep plus one: 15 gives 16. Sleep stops at 15 and hibernate at 16, so
// there is room for that step even at the top.
TEST_F(SliderMovementTest, SleepPastHibernatePushesHibernateOneStepFurther) {
    showPanel(5, 10);
    drag(kSleepSlider, 15);
    EXPECT_EQ(model().read(&ControlTable::text, kSleepLabel), keyText(u"5hours"));
    EXPECT_EQ(model().read(&ControlTable::sliderPos, kHibernateSlider), 16);
    EXPECT_EQ(model().read(&ControlTable::text, kHibernateLabel), keyText(u"6hours"));
    EXPECT_EQ(model().read(&ControlTable::sliderMin, kHibernateSlider), 5) << "the hibernate range is left alone";
}

// Equal positions count as reached: sleep 10 on hibernate 10 moves hibernate to 11, one hour.
TEST_F(SliderMovementTest, SleepOntoHibernateAlsoPushesIt) {
    showPanel(5, 10);
    drag(kSleepSlider, 10);
    EXPECT_EQ(model().read(&ControlTable::sliderPos, kHibernateSlider), 11);
    EXPECT_EQ(model().read(&ControlTable::text, kHibernateLabel), keyText(u"1hour"));
}

// Position 0 means "Never" and is exempt from the push although it is below 9; 12 is already above
// 9.
TEST_F(SliderMovementTest, HibernateOffOrAboveSleepStaysWhereItIs) {
    for (int hibernate : {0, 12}) {
        showPanel(0, hibernate);
        drag(kSleepSlider, 9);
        EXPECT_EQ(model().read(&ControlTable::sliderPos, kHibernateSlider), hibernate);
        EXPECT_EQ(model().read(&ControlTable::text, kHibernateLabel), u"before");
        EXPECT_EQ(model().read(&ControlTable::text, kSleepLabel), keyText(u"30mins"));
    }
}

// Both targets end at position 6, the lower limit. Its table entry is 900 seconds, yet the label
// reads "Never", because hibernate must lie above sleep to count.
TEST_F(SliderMovementTest, HibernateAtOrBelowSleepReadsNever) {
    for (int target : {6, 3}) {
        showPanel(6, 12);
        drag(kHibernateSlider, target);
        EXPECT_EQ(model().read(&ControlTable::sliderPos, kHibernateSlider), 6) << target;
        EXPECT_EQ(model().read(&ControlTable::text, kHibernateLabel), keyText(u"Never")) << target;
    }
    drag(kHibernateSlider, 9);
    EXPECT_EQ(model().read(&ControlTable::text, kHibernateLabel), keyText(u"30mins"));
}

TEST_F(SliderMovementTest, HibernateTakesItsRangeFromTheSleepSliderNow) {
    showPanel(5, 12);
    drag(kSleepSlider, 8);  // hibernate is above: not pushed, its range stays 5..16
    // 6 is still allowed by the old range 5..16. The handler then raises the minimum to 8, which
    // lifts the slider onto the sleep position and so turns the label to "Never".
    drag(kHibernateSlider, 6);
    EXPECT_EQ(model().read(&ControlTable::sliderMin, kHibernateSlider), 8);
    EXPECT_EQ(model().read(&ControlTable::sliderMax, kHibernateSlider), 16);
    EXPECT_EQ(model().read(&ControlTable::sliderPos, kHibernateSlider), 8);
    EXPECT_EQ(model().read(&ControlTable::text, kHibernateLabel), keyText(u"Never"));
}

TEST_F(SliderMovementTest, TimeoutRangesAreSetOnEveryMessage) {
    // As created: every slider 0..100.
    model().update([](ControlTable& t) {
        for (int s = kFirstSettingSlider; s <= kLastSettingSlider; ++s) t.setSliderPos(s, 40);
    });
    // Moving brightness is enough to set the ranges of display off, disk off and sleep, which
    // pulls their positions from 40 down to the new maximum.
    onSliderMoved(kBrightnessSlider);
    EXPECT_EQ(model().read(&ControlTable::sliderMax, kDisplayOffSlider), 15);
    EXPECT_EQ(model().read(&ControlTable::sliderPos, kDisplayOffSlider), 15);
    EXPECT_EQ(model().read(&ControlTable::sliderMax, kDiskOffSlider), 13);
    EXPECT_EQ(model().read(&ControlTable::sliderPos, kDiskOffSlider), 13);
    EXPECT_EQ(model().read(&ControlTable::sliderMax, kSleepSlider), 15);
    EXPECT_EQ(model().read(&ControlTable::sliderMax, kHibernateSlider), 100) << "only its own message sets the hibernate range";
    EXPECT_EQ(model().read(&ControlTable::text, kDisplayOffLabel), u"0 mins") << "only the moved slider's label changes";
}

TEST_F(SliderMovementTest, ATimeoutLabelNamesTheClampedPosition) {
    model().update(&ControlTable::setSliderPos, kSleepSlider, 40);  // beyond its table before the range is set
    onSliderMoved(kSleepSlider);
    EXPECT_EQ(model().read(&ControlTable::sliderPos, kSleepSlider), 15);
    // The shared table goes on to "6hours" at 16, and timeAt would clamp 40 to that entry.
    // "5hours" therefore shows that the label comes from the limited slider position.
    EXPECT_EQ(model().read(&ControlTable::text, kSleepLabel), keyText(u"5hours"));
}

TEST_F(SliderMovementTest, EachSliderSetsItsOwnLabel) {
    showPanel(0, 0);
    drag(kBrightnessSlider, 3);
    EXPECT_EQ(model().read(&ControlTable::text, kBrightnessLabel), u"level 3");
    EXPECT_EQ(brightnessHoldOffLeft(), 8);
    drag(kCpuSpeedSlider, 2);
    EXPECT_EQ(model().read(&ControlTable::text, kCpuSpeedLabel), u"speed 2");
    // Position 4 is used for both timeouts to tell their tables apart: 5 minutes for the display,
    // 15 for the disk.
    drag(kDisplayOffSlider, 4);
    EXPECT_EQ(model().read(&ControlTable::text, kDisplayOffLabel), keyText(u"5mins"));
    drag(kDiskOffSlider, 4);
    EXPECT_EQ(model().read(&ControlTable::text, kDiskOffLabel), keyText(u"15mins"));
}

TEST_F(SliderMovementTest, OnlyTheBrightnessSliderHoldsOffTheMirror) {
    showPanel(0, 0);
    drag(kCpuSpeedSlider, 1);
    EXPECT_EQ(brightnessHoldOffLeft(), 0);
}

TEST_F(SliderMovementTest, AnyMoveEnablesApplyAndCancelAndRepaintsOnce) {
    showPanel(0, 0);
    // Goes through the control input path instead of calling the handler directly; nullopt means
    // no error was reported.
    EXPECT_EQ(slideControl(kDiskOffSlider, 2), std::nullopt);
    EXPECT_TRUE(model().read(&ControlTable::windowEnabled, kApplyButton));
    EXPECT_TRUE(model().read(&ControlTable::windowEnabled, kCancelButton));
    EXPECT_EQ(window.postedCount(WM_PAINT), 1);
}

}  // namespace
}  // namespace nelvo
