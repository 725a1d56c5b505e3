/*
 * Drives the controls as a mouse would, through clickControl and slideControl, and checks the
 * effect on the shared model and on the window's posted paints. Both calls return an empty
 * optional when the input went through, or a text saying why it was refused. A click changes the
 * state first and then runs the handler set for that control; a refused input changes nothing and
 * posts no paint.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ui/control_ids.h"
#include "ui/control_input.h"
#include "ui_fixture.h"

namespace nelvo {
namespace {

using ControlInputTest = test::UiFixture;

TEST_F(ControlInputTest, CheckBoxClickTogglesThenNotifies) {
    std::vector<std::pair<int, bool>> seen;
    // The handler reads the tick from the model while it runs, so the model must already hold the
    // new value and must be readable from inside a handler.
    setControlHandler(1038, [&](int control) { seen.push_back({control, model().read(&ControlTable::checked, control)}); });
    EXPECT_EQ(clickControl(1038), std::nullopt);
    EXPECT_EQ(clickControl(1038), std::nullopt);
    EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{{1038, true}, {1038, false}}))
        << "the handler sees the new tick";
    EXPECT_EQ(window.postedCount(WM_PAINT), 1) << "repaints coalesce until the paint";
}

TEST_F(ControlInputTest, ButtonClickRunsItsHandler) {
    int applied = 0;
    setControlHandler(kApplyButton, [&](int) { ++applied; });
    EXPECT_EQ(clickControl(kApplyButton), std::nullopt);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(clickControl(1002), std::nullopt) << "a control without a handler is still clickable";
    // An empty handler removes the earlier one: the next click still succeeds, but the count stays
    // at 1.
    setControlHandler(kApplyButton, nullptr);
    EXPECT_EQ(clickControl(kApplyButton), std::nullopt);
    EXPECT_EQ(applied, 1);
}

TEST_F(ControlInputTest, ClicksTheMouseCannotMakeAreRefused) {
    int calls = 0;
    // Every control gets a handler, even the id that does not exist, so a call that slips through
    // a refusal is counted.
    for (int c : {1029, 1036, 1039, kApplyButton, kBrightnessSlider, 4242}) setControlHandler(c, [&](int) { ++calls; });
    model().update(&ControlTable::enableWindow, kApplyButton, false);
    model().update(&ControlTable::enableWindow, 1036, false);
    model().update(&ControlTable::showWindow, 1039, false);

    struct Case {
        int control;
        const char* reason;
    };
    const Case cases[] = {
        {4242, "control 4242 is not a control of the main window"},
        {1029, "control 1029 (label) is a hidden window"},
        {1039, "control 1039 (checkbox) is a hidden window"},
        {1036, "control 1036 (checkbox) is disabled"},
        {kApplyButton, "control 1050 (systembutton) is disabled"},
        {kBrightnessSlider, "control 1023 (slider) is moved with ui slide, not clicked"},
    };
    for (const Case& c : cases) EXPECT_EQ(clickControl(c.control), std::optional<std::string>(c.reason));
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(model().read(&ControlTable::checked, 1036));
    EXPECT_FALSE(model().read(&ControlTable::checked, 1039));
    EXPECT_EQ(window.postedCount(WM_PAINT), 0);
}

TEST_F(ControlInputTest, SlideRunsTheMovementRulesWithinTheRangeOnly) {
    // Narrows the range from the 0 to 100 a new slider has, so that 12 falls outside it.
    model().update(&ControlTable::setSliderRange, kBrightnessSlider, 0, 7);
    EXPECT_EQ(slideControl(kBrightnessSlider, 7), std::nullopt);
    EXPECT_EQ(model().read(&ControlTable::sliderPos, kBrightnessSlider), 7);
    EXPECT_EQ(model().read(&ControlTable::text, kBrightnessLabel), u"level 7");
    EXPECT_EQ(slideControl(kBrightnessSlider, 0), std::nullopt);
    EXPECT_EQ(model().read(&ControlTable::text, kBrightnessLabel), u"level 0");
    // A drag cannot leave the track.
    EXPECT_EQ(slideControl(kBrightnessSlider, 12), "control 1023 (slider) takes 0..7; 12 is out of range");
    EXPECT_EQ(slideControl(kBrightnessSlider, -3), "control 1023 (slider) takes 0..7; -3 is out of range");
    // The refused 12 is not clamped to 7, as setting the position in the control table would do;
    // the slider stays at the last accepted 0.
    EXPECT_EQ(model().read(&ControlTable::sliderPos, kBrightnessSlider), 0);
}

TEST_F(ControlInputTest, SlidesTheMouseCannotMakeAreRefused) {
    model().update(&ControlTable::enableWindow, kSleepSlider, false);  // Dynamic Switching disables the sliders
    model().update(&ControlTable::showWindow, kCpuSpeedSlider, false);  // a hidden row
    struct Case {
        int control;
        const char* reason;
    };
    // The kind is checked before visibility: label 1029 is hidden as well, but the reason given is
    // that it is not a slider.
    const Case cases[] = {
        {4242, "control 4242 is not a control of the main window"},
        {1036, "control 1036 (checkbox) is not a slider"},
        {1029, "control 1029 (label) is not a slider"},
        {kSleepSlider, "control 1027 (slider) is disabled"},
        {kCpuSpeedSlider, "control 1024 (slider) is a hidden window"},
    };
    // 3 lies within the 0 to 100 of a new slider, so the refusals come from the controls and not
    // from the value.
    for (const Case& c : cases) EXPECT_EQ(slideControl(c.control, 3), std::optional<std::string>(c.reason));
    EXPECT_EQ(model().read(&ControlTable::sliderPos, kSleepSlider), 0);
    EXPECT_TRUE(model().read(&ControlTable::windowEnabled, kApplyButton)) << "as created";
    EXPECT_EQ(window.postedCount(WM_PAINT), 0);
}

}  // namespace
}  // namespace nelvo
