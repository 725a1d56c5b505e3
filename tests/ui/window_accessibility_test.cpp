// The window's controls as published for screen readers: which controls,
// in which order, with which role, name, state and value; and a reader's
// requests running through the mouse's and keyboard's routines.
#include "ui/window_accessibility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ui/control_handlers.h"
#include "platform/ports/accessibility.h"
#include "platform/ports/platform.h"
#include "ui/control_ids.h"
#include "ui/window_keyboard.h"
#include "ui_fixture.h"

namespace nelvo {
namespace {

// Checks both directions between the window model and a screen reader. Going out,
// accessibleControls turns a snapshot of the model and a map of names into a list, which the first
// test inspects directly. Coming in, installAccessibleRequests hands its callbacks to this
// recording port, and the second test calls them as a reader would, then looks at the handlers'
// records and the model. The fixture has to put the port into the platform before the requests are
// installed.
class RecordingAccessibility : public Accessibility {
public:
    void publish(std::vector<AccessibleControl> c) override { controls = std::move(c); }
    void setRequests(AccessibleRequests r) override { requests = std::move(r); }
    std::vector<AccessibleControl> controls;
    AccessibleRequests requests;
};

class WindowAccessibilityTest : public test::UiFixture {
protected:
    // The base fixture's constructor has already installed a platform, so this only adds the port
    // to it.
    WindowAccessibilityTest() { platform().accessibility = &port; }
    // Gives nullptr for an id that is not listed, which is how the tests check that a control is
    // left out. The pointer leads into the list and is good only as long as the list is.
    const AccessibleControl* find(const std::vector<AccessibleControl>& list, int id) {
        auto it = std::find_if(list.begin(), list.end(), [id](const AccessibleControl& c) { return c.id == id; });
        return it == list.end() ? nullptr : &*it;
    }
    RecordingAccessibility port;
};

TEST_F(WindowAccessibilityTest, EachDrawnControlHasItsRoleNameStateAndValue) {
    model().update([](ControlTable& t) {
        // The text holds a backslash and an n as two characters, not a line break. The name
        // expected below has a space in their place and has lost the ###00 mark, without leaving a
        // double space before "mode".
        t.setText(kAcDcSwitchCheckBox, u"When unplugged,\\nswitch to ###00 mode");
        t.setChecked(1038, true);
        t.enableWindow(kApplyButton, false);
        t.showWindow(1039, false);
        t.setSliderRange(kSleepSlider, 0, 15);
        t.setSliderPos(kSleepSlider, 4);
        t.setText(kCpuLoadCaption, u"CPU load:");
        t.setShown(kCpuLoadCaption, true);
        t.setFocused(kSleepSlider);
    });
    // Only these two controls get their names from the map; the check box and the caption are
    // expected under the texts set above.
    const std::map<int, std::u16string> names = {{1000, u"Power Saving"}, {kSleepSlider, u"Sleep after"}};
    const std::vector<AccessibleControl> list = accessibleControls(model().snapshot(), names);

    // The focusable controls first, in Tab's order.
    const std::vector<int> tabOrder = focusOrder(model().snapshot());
    // The list may be longer, since labels and disabled controls are in it too but are no Tab
    // stops. Stopping here on a shorter one keeps list[i] within bounds.
    ASSERT_GE(list.size(), tabOrder.size());
    for (std::size_t i = 0; i < tabOrder.size(); ++i) EXPECT_EQ(list[i].id, tabOrder[i]);

    struct Expect {
        int id;
        AccessibleRole role;
        const char16_t* name;
    };
    const Expect expected[] = {
        {1000, AccessibleRole::PushButton, u"Power Saving"},
        {kSleepSlider, AccessibleRole::Slider, u"Sleep after"},
        {kAcDcSwitchCheckBox, AccessibleRole::CheckBox, u"When unplugged, switch to mode"},
        {kApplyButton, AccessibleRole::PushButton, u"Apply"},
        {kCpuLoadCaption, AccessibleRole::Label, u"CPU load:"},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.id);
        const AccessibleControl* c = find(list, e.id);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->role, e.role);
        EXPECT_EQ(c->name, e.name);
    }
    EXPECT_TRUE(find(list, 1038)->checked);
    EXPECT_FALSE(find(list, kApplyButton)->enabled) << "a disabled control is listed, as disabled";
    EXPECT_FALSE(find(list, kApplyButton)->focusable);
    EXPECT_EQ(find(list, 1039), nullptr) << "a hidden control is not";
    EXPECT_EQ(find(list, kModeList), nullptr) << "nor one the window never draws";
    const AccessibleControl* sleep = find(list, kSleepSlider);
    EXPECT_EQ(std::make_tuple(sleep->minimum, sleep->maximum, sleep->value, sleep->focused), std::make_tuple(0, 15, 4, true));
}

TEST_F(WindowAccessibilityTest, AReadersRequestsRunAsClicksSlidesAndFocus) {
    int applied = 0;
    std::vector<int> moved;
    setControlHandler(kApplyButton, [&](int) { ++applied; });
    setSliderMovedHandler([&](int id) { moved.push_back(id); });
    // The track ends at 15, so the request for 99 further down has to be cut to that.
    model().update(&ControlTable::setSliderRange, kSleepSlider, 0, 15);
    installAccessibleRequests();
    // Stops the test before a request that was not set is called.
    ASSERT_TRUE(port.requests.press && port.requests.setValue && port.requests.focus);

    EXPECT_TRUE(port.requests.press(kApplyButton));
    EXPECT_EQ(applied, 1);
    // No handler is set here for this box, so the press shows in the model's checked flag.
    EXPECT_TRUE(port.requests.press(1038));
    EXPECT_TRUE(model().read(&ControlTable::checked, 1038));
    EXPECT_TRUE(port.requests.setValue(kSleepSlider, 99));
    EXPECT_EQ(model().read(&ControlTable::sliderPos, kSleepSlider), 15) << "kept on the track";
    // The jump from the start to 15 is one change, not one for each position passed: two notices
    // in all, the change and the end.
    EXPECT_EQ(moved, (std::vector<int>{kSleepSlider, kSleepSlider})) << "a move and its end, as the mouse";
    EXPECT_TRUE(port.requests.focus(kSleepSlider));
    EXPECT_EQ(focusedControl(), kSleepSlider);

    // Disabled: refused, nothing runs.
    model().update(&ControlTable::enableWindow, kApplyButton, false);
    model().update(&ControlTable::enableWindow, kSleepSlider, false);
    EXPECT_FALSE(port.requests.press(kApplyButton));
    EXPECT_FALSE(port.requests.setValue(kSleepSlider, 3));
    EXPECT_FALSE(port.requests.focus(kApplyButton));
    EXPECT_FALSE(port.requests.press(kSleepSlider)) << "a slider is set, not pressed";
    // Both values are those left by the accepted requests: still one click, and the slider at 15
    // rather than the refused 3.
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(model().read(&ControlTable::sliderPos, kSleepSlider), 15);
}

}  // namespace
}  // namespace nelvo
