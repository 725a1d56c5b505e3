/*
 * Pins down the rules ControlTable keeps for its callers: slider positions stay inside their
 * range, a list selection names an existing item or is -1, and sizes do not go below 0. Setters
 * aimed at a missing control or the wrong kind do nothing, and getters then give a neutral value,
 * so callers need no check of their own.
 */
#include <gtest/gtest.h>

#include "ui/control_table.h"

namespace nelvo {
namespace {

TEST(ControlTable, NewControlsHoldTheResourceState) {
    const ControlTable t;
    EXPECT_EQ(t.sliderMin(1023), 0);
    EXPECT_EQ(t.sliderMax(1023), 100);
    EXPECT_EQ(t.sliderPos(1023), 0);
    EXPECT_EQ(t.text(1029), u"level 0");
    // The shown flag and the window's visibility are separate: this label has the flag set while
    // its window is hidden.
    EXPECT_TRUE(t.shown(1029));
    EXPECT_FALSE(t.windowVisible(1029));
    EXPECT_TRUE(t.windowEnabled(1050));
    EXPECT_FALSE(t.checked(1036));
    EXPECT_EQ(t.listSelection(1035), -1);
    EXPECT_TRUE(t.listItems(1035).empty());
}

TEST(ControlTable, SetPositionClampsToTheRange) {
    struct Case {
        int min, max, pos, expected;
    };
    // The minimum is applied first and the maximum last. With 10 and 5, position 7 is raised to 10
    // and then cut to 5; the other order would end at 10.
    const Case cases[] = {
        {0, 15, 7, 7}, {0, 15, 16, 15}, {0, 15, -1, 0}, {6, 16, 0, 6}, {6, 16, 16, 16},
        // A range whose minimum is above its maximum ends at the maximum.
        {10, 5, 7, 5},
    };
    for (const Case& c : cases) {
        ControlTable t;
        t.setSliderRange(1028, c.min, c.max);
        t.setSliderPos(1028, c.pos);
        EXPECT_EQ(t.sliderPos(1028), c.expected) << c.min << ".." << c.max << " pos " << c.pos;
    }
}

TEST(ControlTable, SetRangeClampsThePositionIntoIt) {
    ControlTable t;
    // Allowed by the initial range of 0 to 100; narrowing to 15 then has to pull the position
    // down.
    t.setSliderPos(1027, 40);
    t.setSliderRange(1027, 0, 15);
    EXPECT_EQ(t.sliderPos(1027), 15);
    t.setSliderRange(1027, 0, 100);
    EXPECT_EQ(t.sliderPos(1027), 15) << "widening keeps the position";
    t.setSliderRange(1027, 20, 30);
    EXPECT_EQ(t.sliderPos(1027), 20);
    EXPECT_EQ(t.sliderMin(1027), 20);
    EXPECT_EQ(t.sliderMax(1027), 30);
}

TEST(ControlTable, ChangesOfTheWrongKindOrToMissingControlsAreIgnored) {
    ControlTable t;
    t.setSliderPos(1029, 5);  // a label
    t.setSliderRange(1036, 3, 9);
    t.setChecked(1050, true);  // a button
    t.setInUse(1036, true);    // a check box
    t.setText(4242, u"x");
    EXPECT_EQ(t.sliderPos(1029), 0);
    EXPECT_EQ(t.sliderMin(1036), 0);
    EXPECT_FALSE(t.checked(1050));
    EXPECT_FALSE(t.inUse(1036));
    EXPECT_EQ(t.find(4242), nullptr);
    EXPECT_EQ(t.text(4242), u"");
    EXPECT_EQ(t.addListItem(1029, u"x"), -1);
}

TEST(ControlTable, ModeListSelectionStaysWithinItsItems) {
    ControlTable t;
    EXPECT_FALSE(t.setListSelection(1035, 0)) << "nothing to select in an empty list";
    for (const char16_t* name : {u"A", u"B", u"C"}) t.addListItem(1035, name);
    EXPECT_TRUE(t.setListSelection(1035, 2));
    EXPECT_EQ(t.listSelection(1035), 2);
    // Three items allow 0 to 2. The failed call also drops the earlier selection of 2 and does not
    // keep it.
    EXPECT_FALSE(t.setListSelection(1035, 3));
    EXPECT_EQ(t.listSelection(1035), -1) << "a selection past the end clears it";
    // Selects an item again so that clearing the list has a selection to reset.
    t.setListSelection(1035, 1);
    t.clearList(1035);
    EXPECT_EQ(t.listSelection(1035), -1);
    EXPECT_TRUE(t.listItems(1035).empty());
}

TEST(ControlTable, MoveAndResizeKeepTheOtherHalf) {
    ControlTable t;
    const ControlRect before = t.rect(1037);
    t.moveControl(1037, 477, 143);
    EXPECT_EQ(t.rect(1037), (ControlRect{477, 143, before.width, before.height}));
    t.resizeControl(1037, 20, -4);
    // A negative height is stored as 0, while the place set by the move is kept.
    EXPECT_EQ(t.rect(1037), (ControlRect{477, 143, 20, 0}));
}

}  // namespace
}  // namespace nelvo
