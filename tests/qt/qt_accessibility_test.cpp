// The painted controls as Qt's accessibility framework hands them to AT-SPI:
// the window's children with their roles, names, states and values, the
// actions and value changes a client asks for reaching the window's
// requests, and the announcements of what changed.
#include "platform/qt/qt_accessibility.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QWidget>
#include <vector>

namespace nelvo {
namespace {

// Both lists live at namespace scope because the recorder is a plain function and can't carry a
// fixture pointer. They outlast each test, so the fixture empties them before a test body starts.
std::vector<QAccessible::Event> announced;
std::vector<int> announcedValues;

// Notes the type of each event, in order, and for value changes also the new number. The cast
// holds because Qt sends ValueChanged as a QAccessibleValueChangeEvent; check the type first if
// another event's details are ever recorded.
void recordEvent(QAccessibleEvent* event) {
    announced.push_back(event->type());
    if (event->type() == QAccessible::ValueChanged)
        announcedValues.push_back(static_cast<QAccessibleValueChangeEvent*>(event)->value().toInt());
}

class QtAccessibilityTest : public ::testing::Test {
protected:
    // Publishes the starting controls before installing the recorder, so their first appearance
    // isn't counted; the clears then drop what an earlier test left. The request callbacks only
    // log their arguments and return true, which lets a test compare exactly what arrived.
    QtAccessibilityTest() {
        widget.resize(200, 100);
        a11y.setWidget(&widget);
        a11y.setRequests({
            .press = [this](int id) { pressed.push_back(id); return true; },
            .setValue = [this](int id, int v) { values.push_back({id, v}); return true; },
            .focus = [this](int id) { focused.push_back(id); return true; },
        });
        a11y.publish(controls());
        a11y.setAnnouncer(recordEvent);
        announced.clear();
        announcedValues.clear();
    }
    // The order is part of the contract: the tests address children by position, so a new entry
    // belongs at the end. The four flags are enabled, focusable, focused and checked; the last
    // three numbers are minimum, maximum and value. Rectangles are left, top, right, bottom with
    // the far edges exclusive: {10, 50, 80, 70} is reported as 70 by 20.
    static std::vector<AccessibleControl> controls() {
        return {
            {1001, AccessibleRole::PushButton, u"Normal", {10, 10, 50, 40}, true, true, false, false, 0, 0, 0},
            {1027, AccessibleRole::Slider, u"Sleep after", {10, 50, 80, 70}, true, true, false, false, 0, 15, 5},
            {1038, AccessibleRole::CheckBox, u"Power off audio device", {100, 10, 190, 25}, true, true, false, true, 0, 0, 0},
            {1050, AccessibleRole::PushButton, u"Aplicar", {100, 60, 150, 80}, false, false, false, false, 0, 0, 0},
            {1021, AccessibleRole::Label, u"CPU load:", {100, 30, 150, 45}, true, false, false, false, 0, 0, 0},
            {1047, AccessibleRole::Image, u"Power source", {160, 30, 190, 45}, true, false, false, false, 0, 0, 0},
        };
    }
    QAccessibleInterface* window() { return QAccessible::queryAccessibleInterface(&widget); }
    // Looks the window up afresh on each call and needs it to be non-null; i is the position in
    // the published list.
    QAccessibleInterface* child(int i) { return window()->child(i); }

    QWidget widget;
    QtAccessibility a11y;
    std::vector<int> pressed;
    std::vector<std::pair<int, int>> values;
    std::vector<int> focused;
};

TEST_F(QtAccessibilityTest, TheWindowListsEachControlWithItsRoleNameAndState) {
    QAccessibleInterface* w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->role(), QAccessible::Window);
    // Stops the test here on a wrong count, since the loop below dereferences children 0 to 5.
    ASSERT_EQ(w->childCount(), 6);
    struct Expect {
        QAccessible::Role role;
        const char* name;
    };
    // Row i describes entry i of controls(); the two lists must be changed together.
    const Expect expected[] = {
        {QAccessible::PushButton, "Normal"},        {QAccessible::Slider, "Sleep after"},
        {QAccessible::CheckBox, "Power off audio device"}, {QAccessible::PushButton, "Aplicar"},
        {QAccessible::StaticText, "CPU load:"},     {QAccessible::Graphic, "Power source"},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(child(i), nullptr);
        EXPECT_EQ(child(i)->role(), expected[i].role);
        EXPECT_EQ(child(i)->text(QAccessible::Name), QString::fromUtf8(expected[i].name));
        EXPECT_EQ(child(i)->parent(), w);
        // Parent and index must lead back to the same child, so a client can walk the tree in both
        // directions.
        EXPECT_EQ(w->indexOfChild(child(i)), i);
    }
    EXPECT_TRUE(child(2)->state().checkable);
    EXPECT_TRUE(child(2)->state().checked);
    EXPECT_TRUE(child(3)->state().disabled);
    EXPECT_FALSE(child(0)->state().disabled);
    EXPECT_FALSE(child(4)->state().focusable);
    // Placed where the window paints them, in screen coordinates.
    EXPECT_EQ(child(1)->rect(), QRect(widget.mapToGlobal(QPoint(10, 50)), QSize(70, 20)));

    QAccessibleValueInterface* slider = child(1)->valueInterface();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->currentValue().toInt(), 5);
    EXPECT_EQ(slider->minimumValue().toInt(), 0);
    EXPECT_EQ(slider->maximumValue().toInt(), 15);
    // A control without a range offers no value interface at all, rather than one that reads zero.
    EXPECT_EQ(child(0)->valueInterface(), nullptr);
    EXPECT_EQ(child(4)->actionInterface(), nullptr) << "a label has no action";
}

TEST_F(QtAccessibilityTest, ActionsAndValuesReachTheWindowsRequests) {
    ASSERT_NE(child(0)->actionInterface(), nullptr);
    EXPECT_TRUE(child(0)->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    EXPECT_TRUE(child(2)->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // A check box offers toggle where a button offers press, yet both end in the same press
    // request, so 1038 follows 1001 in the pressed list.
    child(2)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    child(1)->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    // The window's request receives the control's id with the wanted number, here {1027, 9}.
    child(1)->valueInterface()->setCurrentValue(9);
    EXPECT_EQ(pressed, (std::vector<int>{1001, 1038}));
    EXPECT_EQ(focused, std::vector<int>{1027});
    EXPECT_EQ(values, (std::vector<std::pair<int, int>>{{1027, 9}}));
}

TEST_F(QtAccessibilityTest, ChangesAreAnnouncedAndTheFocusFollows) {
    std::vector<AccessibleControl> next = controls();
    next[1].value = 9;       // the slider moved
    next[1].focused = true;  // and has the focus
    next[2].checked = false;
    next[3].enabled = true;
    // The whole list is published again, not just the differences; the events below come from
    // comparing it with the list the fixture published.
    a11y.publish(next);
    EXPECT_EQ(window()->focusChild(), child(1));
    EXPECT_TRUE(child(1)->state().focused);
    EXPECT_EQ(child(1)->valueInterface()->currentValue().toInt(), 9);
    EXPECT_FALSE(child(2)->state().checked);
    auto count = [](QAccessible::Event e) { return std::count(announced.begin(), announced.end(), e); };
    EXPECT_EQ(count(QAccessible::ValueChanged), 1);
    EXPECT_EQ(announcedValues, std::vector<int>{9});
    // One event for each altered control: the slider gained focus, the check box lost its tick,
    // the button became enabled. The slider's move from 5 to 9 is counted apart, as ValueChanged.
    EXPECT_EQ(count(QAccessible::StateChanged), 3) << "focus, tick, enabled";
    EXPECT_EQ(count(QAccessible::Focus), 1);

    announced.clear();
    a11y.publish(next);
    EXPECT_TRUE(announced.empty()) << "nothing changed, nothing announced";
}

}  // namespace
}  // namespace nelvo
