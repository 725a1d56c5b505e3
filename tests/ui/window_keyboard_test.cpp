// The keyboard on the main window: Tab's order through the controls that
// take input, pressing and toggling the focused control, moving the focused
// slider as the mouse does, Escape hiding the window, and the keys that must
// do nothing.
#include "ui/window_keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/global_state.h"
#include "platform/ports/key_messages.h"
#include "ui/control_handlers.h"
#include "ui/control_ids.h"
#include "ui/slider_thumb.h"
#include "ui/window_mouse.h"
#include "ui/window_pictures.h"
#include "ui_fixture.h"

namespace nelvo {
namespace {

class WindowKeyboardTest : public test::UiFixture {
protected:
    WindowKeyboardTest() {
        for (int id : {kApplyButton, kCancelButton, kDefaultButton, kCloseButton, kManualButton, 1001})
            setControlHandler(id, [this, id](int) { clicks.push_back(id); });
        setSliderMovedHandler([this](int id) { moved.push_back(id); });
    }
    void key(uintptr_t code, bool shift = false) { windowKeyDown(code, shift); }
    int focus() { return focusedControl().value_or(0); }
    std::vector<int> tabs(int count, bool shift = false) {
        std::vector<int> seen;
        for (int i = 0; i < count; ++i) {
            key(VK_TAB, shift);
            seen.push_back(focus());
        }
        return seen;
    }

    std::vector<int> clicks;
    std::vector<int> moved;
};

// The dialog's controls as created: the reading order of the window.
const std::vector<int> kAllInOrder = {
    1000, 1001, 1002, 1003, 1004,                          // mode buttons, left to right
    1023, 1024, 1025, 1026, 1027, 1028,                    // sliders, row by row
    1036, 1041, 1042, 1037, 1043, 1038, 1044, 1039, 1040,  // device boxes, top to bottom, left to right
    1060,                                                  // the mains/battery switch
    1050, 1051, 1052,                                      // Apply, Cancel, Default
    1046, 1005,                                            // help, close
};

TEST_F(WindowKeyboardTest, TabVisitsEveryControlInReadingOrderAndShiftTabGoesBack) {
    EXPECT_EQ(focusOrder(model().snapshot()), kAllInOrder);
    EXPECT_EQ(focus(), 0) << "nothing has the focus before the first Tab";
    std::vector<int> forward = tabs(static_cast<int>(kAllInOrder.size()) + 1);
    EXPECT_EQ(std::vector<int>(forward.begin(), forward.end() - 1), kAllInOrder);
    EXPECT_EQ(forward.back(), kAllInOrder.front()) << "Tab wraps around";

    std::vector<int> backward = tabs(3, true);
    EXPECT_EQ(backward, (std::vector<int>{1005, 1046, 1052})) << "Shift+Tab from the first goes to the last";
    EXPECT_TRUE(model().control(1052).focused);
    EXPECT_FALSE(model().control(1000).focused) << "one control has the focus";
}

TEST_F(WindowKeyboardTest, TabSkipsDisabledAndHiddenControlsAndGoesOnFromOneThatTurnedDisabled) {
    model().update(&ControlTable::enableWindow, kApplyButton, false);
    model().update(&ControlTable::showWindow, kBrightnessSlider, false);
    model().update(&ControlTable::setShown, kCpuSpeedSlider, false);
    std::vector<int> order = focusOrder(model().snapshot());
    for (int skipped : {kApplyButton, kBrightnessSlider, kCpuSpeedSlider})
        EXPECT_EQ(std::count(order.begin(), order.end(), skipped), 0) << skipped;
    EXPECT_FALSE(setFocusedControl(kApplyButton));

    // Cancel has the focus and then turns disabled (as after a Cancel): Tab
    // goes on to Default, Shift+Tab back to the mains/battery switch.
    ASSERT_TRUE(setFocusedControl(kCancelButton));
    model().update(&ControlTable::enableWindow, kCancelButton, false);
    key(VK_SPACE);
    EXPECT_TRUE(clicks.empty()) << "a disabled control is not pressed";
    key(VK_TAB);
    EXPECT_EQ(focus(), kDefaultButton);
    model().update(&ControlTable::enableWindow, kCancelButton, true);
    setFocusedControl(kCancelButton);
    model().update(&ControlTable::enableWindow, kCancelButton, false);
    key(VK_TAB, true);
    EXPECT_EQ(focus(), kAcDcSwitchCheckBox);
}

TEST_F(WindowKeyboardTest, SpaceAndReturnPressTheFocusedButtonAndToggleTheFocusedBox) {
    for (uintptr_t press : {VK_SPACE, VK_RETURN}) {
        SCOPED_TRACE(press);
        clicks.clear();
        setFocusedControl(kApplyButton);
        key(press);
        setFocusedControl(1001);
        key(press);
        EXPECT_EQ(clicks, (std::vector<int>{kApplyButton, 1001}));
        const bool before = model().read(&ControlTable::checked, 1038);
        setFocusedControl(1038);
        key(press);
        EXPECT_NE(model().read(&ControlTable::checked, 1038), before);
    }
    // Return is a press of the focused button, not a default button's: on
    // Cancel it is Cancel's click, and the window stays.
    window.visible = true;
    setFocusedControl(kCancelButton);
    key(VK_RETURN);
    EXPECT_EQ(clicks.back(), kCancelButton);
    EXPECT_TRUE(window.visible);
}

TEST_F(WindowKeyboardTest, SliderKeysMoveTheFocusedSliderAsThePointerOnItsTrackDoes) {
    model().update(&ControlTable::setSliderRange, kSleepSlider, 0, 15);
    struct Case {
        uintptr_t key;
        int from;
        int to;
    };
    const Case cases[] = {
        {VK_RIGHT, 5, 6}, {VK_UP, 5, 6},   {VK_LEFT, 5, 4},   {VK_DOWN, 5, 4}, {VK_PRIOR, 5, 8},
        {VK_NEXT, 5, 2},  {VK_HOME, 5, 0}, {VK_END, 5, 15},   {VK_RIGHT, 15, 15}, {VK_NEXT, 1, 0},
        {VK_PRIOR, 14, 15}, {VK_LEFT, 0, 0},
    };
    setFocusedControl(kSleepSlider);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " from " << c.from);
        model().update(&ControlTable::setSliderPos, kSleepSlider, c.from);
        moved.clear();
        key(c.key);
        EXPECT_EQ(model().read(&ControlTable::sliderPos, kSleepSlider), c.to);
        // The rules see a change and the end of the movement, or the end alone.
        const std::vector<int> notices(c.to != c.from ? 2 : 1, kSleepSlider);
        EXPECT_EQ(moved, notices);
    }

    // Page Down and a press on the track left of the thumb with its release
    // tell the rules the same.
    model().update(&ControlTable::setSliderPos, kSleepSlider, 9);
    moved.clear();
    key(VK_NEXT);
    const std::vector<int> byKey = moved;
    const int keyPos = model().read(&ControlTable::sliderPos, kSleepSlider);
    model().update(&ControlTable::setSliderPos, kSleepSlider, 9);
    moved.clear();
    const ControlState s = model().control(kSleepSlider);
    const ControlRect thumb = sliderThumbRect(s, windowPictures().slider);
    mousePress(s.rect.x + 1, thumb.y + thumb.height / 2);
    mouseRelease(s.rect.x + 1, thumb.y + thumb.height / 2);
    EXPECT_EQ(moved, byKey);
    EXPECT_EQ(model().read(&ControlTable::sliderPos, kSleepSlider), keyPos);
}

TEST_F(WindowKeyboardTest, EscapeHidesTheWindowAndNoOtherKeyDoesAnything) {
    window.visible = true;
    globalState.windowShown = 1;
    model().update(&ControlTable::setSliderPos, kSleepSlider, 5);
    const WindowSnapshot before = model().snapshot();
    // Without a focus, and on a slider or a button with keys they do not take.
    for (std::optional<int> focused : {std::optional<int>{}, std::optional<int>{kSleepSlider},
                                       std::optional<int>{kApplyButton}}) {
        setFocusedControl(focused);
        for (uintptr_t k : std::vector<uintptr_t>{'A', 'Q', VK_F1 + 3, VK_DELETE, VK_BACK, 0})
            key(k);
        if (!focused) {
            key(VK_SPACE);
            key(VK_RETURN);
            key(VK_RIGHT);
        }
    }
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(model().read(&ControlTable::sliderPos, kSleepSlider), 5);
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(window.calls.lines(), std::vector<std::string>{}) << "no quit, no hide";

    key(VK_ESCAPE);
    EXPECT_FALSE(window.visible);
    EXPECT_EQ(globalState.windowShown.load(), 0);
    EXPECT_TRUE(clicks.empty()) << "Escape hides without the close button's click";
}

TEST_F(WindowKeyboardTest, KeysWaitWhileTheMouseHoldsAControl) {
    const ControlRect r = model().control(kApplyButton).rect;
    setFocusedControl(kCancelButton);
    mousePress(r.x + 2, r.y + 2);
    key(VK_SPACE);
    key(VK_TAB);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(focus(), kCancelButton);
    mouseRelease(r.x + 2, r.y + 2);
    EXPECT_EQ(clicks, std::vector<int>{kApplyButton});
}

}  // namespace
}  // namespace nelvo
