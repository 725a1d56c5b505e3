// A Wayland compositor's outputs in the terms the state file keeps, and back:
// which mode, rotation and scale a kept layout asks the compositor for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/wayland_outputs.h"

namespace nelvo {
namespace {

WaylandHead head(std::vector<WaylandMode> modes, int current) {
    WaylandHead h;
    h.name = "DP-2";
    h.enabled = true;
    h.modes = std::move(modes);
    h.currentMode = current;
    return h;
}

TEST(WaylandOutputs, AHeadsLayoutIsWhatTheStateFileKeeps) {
    struct Case {
        int transform;
        double scale;
        int current;
        const char* rotation;
        const char* scaleText;
        const char* mode;
        const char* rate;
    };
    const std::vector<WaylandMode> modes = {{2560, 1440, 59951, true}, {1920, 1080, 60000, false}, {800, 600, 0, false}};
    const std::vector<Case> cases = {
        {0, 1.0, 0, "normal", "1", "2560x1440", "59.951"},
        {1, 1.5, 1, "left", "1.5", "1920x1080", "60.000"},
        {2, 2.0, 2, "inverted", "2", "800x600", ""},  // no refresh told
        {3, 1.25, -1, "right", "1.25", "", ""},       // no current mode: the compositor picks
        {5, 1.00390625, 0, "flipped-90", "1.00390625", "2560x1440", "59.951"},  // the finest fixed-point step
        {7, 1.0, 0, "flipped-270", "1", "2560x1440", "59.951"},
        {9, 1.0, 0, "normal", "1", "2560x1440", "59.951"},  // a transform no protocol names
    };
    for (const Case& c : cases) {
        WaylandHead h = head(modes, c.current);
        h.x = 2560;
        h.y = 10;
        h.transform = c.transform;
        h.scale = c.scale;
        const OutputLayout l = layoutOfHead(h);
        EXPECT_EQ(l.name, "DP-2");
        EXPECT_EQ(l.rotation, c.rotation) << c.transform;
        EXPECT_EQ(l.scale, c.scaleText) << c.scale;
        EXPECT_EQ(l.mode, c.mode) << c.current;
        EXPECT_EQ(l.rate, c.rate) << c.current;
        EXPECT_EQ(l.x, 2560);
        EXPECT_EQ(l.y, 10);
        EXPECT_FALSE(l.primary);
        EXPECT_TRUE(validOutputLayout(l)) << c.rotation;
        // The rotation word names the transform again.
        if (c.transform < 8) {
            EXPECT_EQ(transformOfRotation(l.rotation), c.transform);
        }
    }
    EXPECT_EQ(transformOfRotation("sideways"), -1);
    EXPECT_EQ(transformOfRotation(""), -1);
}

TEST(WaylandOutputs, AKeptModeIsFoundBySizeAndRate) {
    const WaylandHead h = head({{1920, 1080, 50000, false}, {1920, 1080, 60000, true}, {1280, 720, 60000, false}}, 1);
    struct Case {
        const char* mode;
        const char* rate;
        int expected;
    };
    const std::vector<Case> cases = {
        {"1920x1080", "60.000", 1},
        {"1920x1080", "50.00", 0},    // xrandr's two decimals
        {"1920x1080", "75.000", 0},   // that rate is gone: the same size
        {"1920x1080", "", 0},
        {"1280x720", "60.000", 2},
        {"3840x2160", "60.000", -1},  // unplugged and replaced: the compositor picks
        {"", "", -1},
        {"1920x1080", "sixty", 0},
    };
    for (const Case& c : cases) {
        OutputLayout l;
        l.mode = c.mode;
        l.rate = c.rate;
        EXPECT_EQ(modeForLayout(h, l), c.expected) << c.mode << " " << c.rate;
    }
}

}  // namespace
}  // namespace nelvo
