// The column of device check boxes: the supported features' boxes one under
// another from the place of box 1036, the others hidden and disabled.
#include "devices/device_options_layout.h"

#include "devices/device_fixture.h"
#include "ui/control_input.h"
#include "support/program_state.h"

namespace nelvo::test {
namespace {

// Checks where the device check boxes end up once the layout has run for a given set of supported
// features. The helpers read the position, visibility and enabled state from the window model,
// which the layout changes. Support flags must be set before the layout is called, because they
// decide which boxes join the column.
class DeviceOptionsLayoutTest : public DeviceFixture {
protected:
    ControlRect rect(int id) { return windowModel().read(&ControlTable::rect, id); }
    bool visible(int id) { return windowModel().read(&ControlTable::windowVisible, id); }
    bool enabled(int id) { return windowModel().read(&ControlTable::windowEnabled, id); }
};

TEST_F(DeviceOptionsLayoutTest, SupportedBoxesCloseUpUnderTheFirstPlace) {
    struct Case {
        const char* name;
        std::vector<DeviceId> supported;
        std::vector<int> column;  // the boxes shown, top to bottom
    };
    // LANall takes the place of LAN01 when both are supported, so only box 1040 is shown. The
    // "all" case therefore leaves LANall out, which lets 1039 appear.
    const Case cases[] = {
        {"ODD and VID", {DeviceId::ODD, DeviceId::VID}, {1037, 1041}},
        {"LAN01 beside LANall", {DeviceId::LAN01, DeviceId::LANall}, {1040}},
        {"LAN01 alone", {DeviceId::LAN01}, {1039}},
        {"all", {DeviceId::LVDS03, DeviceId::ODD, DeviceId::Audio, DeviceId::LAN01, DeviceId::VID,
                 DeviceId::LVDS10, DeviceId::LongBattery, DeviceId::LAN02},
         {1036, 1037, 1038, 1039, 1041, 1042, 1043, 1044}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetGlobalState();
        resetWindowControls();
        for (DeviceId id : c.supported) supportFlag(id) = 1;
        // Read before the layout runs, since the column starts at this place even when box 1036
        // itself is hidden.
        const ControlRect first = rect(1036);
        layoutDeviceCheckBoxes();

        int top = first.y;
        for (int box : c.column) {
            EXPECT_EQ(rect(box).x, first.x) << box;
            EXPECT_EQ(rect(box).y, top) << box;
            EXPECT_TRUE(visible(box)) << box;
            EXPECT_TRUE(enabled(box)) << box;
            // Rows are 30 apart and hidden boxes leave no gap: with ODD and VID, 1037 sits at
            // first.y and 1041 at first.y + 30.
            top += 30;
        }
        // Goes through the whole range, so a box missing from the column must be both hidden and
        // disabled; with "none" that applies to all nine.
        for (int box = 1036; box <= 1044; ++box) {
            if (std::find(c.column.begin(), c.column.end(), box) != c.column.end()) continue;
            EXPECT_FALSE(visible(box)) << box;
            EXPECT_FALSE(enabled(box)) << box;
        }
    }
}

TEST_F(DeviceOptionsLayoutTest, BoxesKeepTheirSizeAndTheAutoSwitchBoxItsPlace) {
    support({DeviceId::VID});
    const ControlRect vid = rect(1041);
    const ControlRect acdc = rect(1060);
    layoutDeviceOptions();
    // Only the size is compared, as box 1041 moves up to the first place here.
    EXPECT_EQ(rect(1041).width, vid.width);
    EXPECT_EQ(rect(1041).height, vid.height);
    EXPECT_EQ(rect(1060), acdc);
    // A hidden box takes no click.
    EXPECT_TRUE(clickControl(1036).has_value());
}

}  // namespace
}  // namespace nelvo::test
