// The setting rows: which show, and the shown ones stacked 35 pixels apart
// from the brightness row's place.
#include "ui/setting_rows_layout.h"

#include <gtest/gtest.h>

#include <array>

#include "base/global_state.h"
#include "platform/ports/call_history.h"
#include "support/fake_platform.h"
#include "ui/control_ids.h"
#include "ui_fixture.h"

namespace nelvo {
namespace {

// Checks where the setting rows land after a layout and which of them stay hidden. Each line of
// this table is a row and each column one of its four controls, with the slider at index 2
// standing for the row. The fixture notes the first row's rectangles before a layout runs; a test
// then sets the register or a hide flag, calls layoutSettingRows and has rowTops turn the model's
// positions into offsets from those rectangles.
constexpr std::array<std::array<int, 4>, 6> kRows = {{{1006, 1054, 1023, 1029},
                                                      {1007, 1055, 1024, 1030},
                                                      {1008, 1056, 1025, 1031},
                                                      {1009, 1057, 1026, 1032},
                                                      {1010, 1058, 1027, 1033},
                                                      {1011, 1059, 1028, 1034}}};

class SettingRowsLayoutTest : public test::UiFixture {
protected:
    SettingRowsLayoutTest() {
        platform_.window = &window;
        platform_.vesk = &vesk;
        setPlatform(&platform_);
        globalState.KBPort = 1108;
        for (int col = 0; col < 4; ++col) firstRow[col] = model().control(kRows[0][col]).rect;
    }

    // Each row's top in its four columns, or -1 when the row is hidden.
    std::array<int, 6> rowTops() {
        std::array<int, 6> tops{};
        for (std::size_t i = 0; i < kRows.size(); ++i) {
            const ControlState slider = model().control(kRows[i][2]);
            // A slider with shown set but windowVisible cleared counts as hidden and then fails
            // the check on its own shown flag below, so hiding a row must clear shown on all four
            // controls.
            bool shown = slider.shown && slider.windowVisible;
            for (int col = 0; col < 4; ++col) {
                const ControlState c = model().control(kRows[i][col]);
                EXPECT_EQ(c.shown, shown) << c.id;
                if (shown && i > 0) {
                    EXPECT_EQ(c.rect.x, firstRow[col].x) << c.id << " keeps its column";
                    // Each column is measured from its own first-row top, so the four controls may
                    // start at different heights but must move by the same amount.
                    EXPECT_EQ(c.rect.y - firstRow[col].y, slider.rect.y - firstRow[2].y) << c.id;
                }
            }
            tops[i] = shown ? slider.rect.y - firstRow[2].y : -1;
        }
        return tops;
    }

    // Stands before vesk, which takes a reference to it: members are initialised in the order
    // declared.
    CallHistory trace;
    test::FakeVesk vesk{trace};
    Platform platform_;
    std::array<ControlRect, 4> firstRow;
};

TEST_F(SettingRowsLayoutTest, TheKeyboardPortRegisterHidesTheFirstTwoRows) {
    struct Case {
        const char* name;
        uint32_t kbPort;
        int simpleSeries;
        std::array<int, 6> tops;
    };
    const Case cases[] = {
        {"every row", 0x00, 0, {0, 35, 70, 105, 140, 175}},
        {"bit 6: no brightness row, the processor row in its place", 0x40, 0, {-1, 0, 35, 70, 105, 140}},
        {"bit 7: no processor row", 0x80, 0, {0, -1, 35, 70, 105, 140}},
        {"both bits", 0xC0, 0, {-1, -1, 0, 35, 70, 105}},
        {"simple series: neither, whatever the register", 0x00, 1, {-1, -1, 0, 35, 70, 105}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what the case before hid or moved, so that each layout starts from the same
        // controls.
        test::resetWindowControls();
        vesk.registers[1108] = c.kbPort;
        globalState.SimpleSeries = c.simpleSeries;
        layoutSettingRows();
        EXPECT_EQ(rowTops(), c.tops);
        EXPECT_EQ(globalState.hideBrightnessRow, c.tops[0] < 0 ? 1 : 0);
        EXPECT_EQ(globalState.hideCpuRow, c.tops[1] < 0 ? 1 : 0);
    }
}

TEST_F(SettingRowsLayoutTest, RowsThePlugInHidesLeaveNoGap) {
    globalState.hideSleepRow = 1;
    layoutSettingRows();
    // With the fifth row gone, the sixth moves up from 175 to 140.
    EXPECT_EQ(rowTops(), (std::array<int, 6>{0, 35, 70, 105, -1, 140}));
    EXPECT_FALSE(model().control(kSleepSlider).windowVisible) << "a hidden row's slider takes no mouse";
}

}  // namespace
}  // namespace nelvo
