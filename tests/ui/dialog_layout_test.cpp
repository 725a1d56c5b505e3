/*
 * Checks the table of dialog controls that the window is built from: the conversion of dialog
 * units to pixels, the pixel rectangles a new ControlTable gets from it, and each control's kind,
 * visibility and text. The units are scaled by 7 / 4 across and 15 / 8 down, then rounded, so a
 * change to the rounding shows up as rectangles one pixel off.
 */
#include <gtest/gtest.h>

#include "ui/control_table.h"
#include "ui/dialog_layout.h"

namespace nelvo {
namespace {

TEST(DialogLayout, DialogUnitsRoundToTheNearestPixel) {
    struct Case {
        int units, x, y;
    };
    // x * 7 / 4 and y * 15 / 8; halves round away from zero.
    const Case cases[] = {
        {0, 0, 0},   {1, 2, 2},     {2, 4, 4},      {3, 5, 6},       {4, 7, 8},
        {12, 21, 23}, {446, 781, 836}, {-2, -4, -4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dialogUnitsToPixelsX(c.units), c.x) << c.units;
        EXPECT_EQ(dialogUnitsToPixelsY(c.units), c.y) << c.units;
    }
    EXPECT_EQ(dialogUnitsToPixelsY(kDialogHeightUnits), 542);  // 541.875
}

TEST(DialogLayout, ControlsStartAtTheirResourceRectangleInPixels) {
    const ControlTable table;
    EXPECT_EQ(table.rect(1000), (ControlRect{12, 32, 86, 94}));
    EXPECT_EQ(table.rect(1023), (ControlRect{119, 165, 77, 23}));  // height 22.5 rounds up
    EXPECT_EQ(table.rect(1046), (ControlRect{709, 13, 28, 28}));
    EXPECT_EQ(table.rect(1050), (ControlRect{207, 422, 72, 23}));  // room for every caption
    EXPECT_EQ(table.rect(1059), (ControlRect{98, 351, 23, 23}));  // moved right of the captions
    EXPECT_EQ(table.rect(1060), (ControlRect{520, 396, 203, 15}));  // below the full device column
    // An unknown id gives an empty rectangle, not an error.
    EXPECT_EQ(table.rect(4242), ControlRect{});
}

TEST(DialogLayout, EveryControlOnceWithItsKindAndWindowState) {
    // Ids 1000 to 1061 are 62 numbers, and the gap at 1045 leaves 61.
    EXPECT_EQ(dialogControls().size(), 61u);  // 1000 to 1061 but 1045
    EXPECT_EQ(findDialogControl(1045), nullptr);
    struct Case {
        int id;
        ControlKind kind;
        bool visible;
        const char16_t* text;
    };
    const Case cases[] = {
        {1000, ControlKind::ModeButton, true, u""},
        {1005, ControlKind::WindowButton, true, u""},
        {1006, ControlKind::Label, false, u"brightness "},
        {1012, ControlKind::ProgressBar, true, u""},
        {1028, ControlKind::Slider, true, u""},
        {1034, ControlKind::Label, false, u"0 mins"},
        {1035, ControlKind::ModeList, false, u""},
        {1040, ControlKind::CheckBox, true, u"Power off LAN/ WLAN/ HDMI/Bluetooth"},
        {1047, ControlKind::ImageStatic, true, u""},
        {1053, ControlKind::ImageStatic, true, u""},
        {1054, ControlKind::ImageStatic, false, u""},
        {1051, ControlKind::SystemButton, true, u"Cancel"},
        {1060, ControlKind::CheckBox, true, u"Remove AC-in, auto switch to          mode "},
        {1061, ControlKind::Label, false, u"Ver."},
    };
    for (const Case& c : cases) {
        const DialogControl* d = findDialogControl(c.id);
        // Ends the whole test on a missing id, because the checks after it read through the
        // pointer.
        ASSERT_NE(d, nullptr) << c.id;
        EXPECT_EQ(d->kind, c.kind) << c.id;
        EXPECT_EQ(d->windowVisible, c.visible) << c.id;
        EXPECT_EQ(d->resourceText, c.text) << c.id;
    }
}

}  // namespace
}  // namespace nelvo
