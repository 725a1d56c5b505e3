// Repainting only what changed, with the shipped pictures and Qt's text: after
// every change the window's picture, and what the screen got from the
// presents of the changed rectangles alone, equal a whole paint of the same
// state pixel for pixel; a status pass that changes one figure presents only
// that figure's place, and one that changes nothing presents nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/tamber_dlg.h"
#include "golden/golden_support.h"
#include "status/battery_status.h"
#include "ui/control_ids.h"
#include "ui/main_window_paint.h"
#include "ui/ui_state.h"
#include "ui/window_damage.h"
#include "ui/window_pictures.h"

namespace nelvo {
namespace {

using namespace golden;

void moveToTheOtherEnd(ControlTable& t, int slider) {
    t.setSliderPos(slider, t.sliderPos(slider) == t.sliderMax(slider) ? t.sliderMin(slider) : t.sliderMax(slider));
}

class DamageRepaint : public ::testing::Test {
protected:
    // Starts the program with the window shown and painted once, runs `body`
    // inside its loop, then exits.
    void inProgram(const std::function<void()>& body) {
        s.fake.window.onLoopStart = [&] {
            showMainWindow();
            onPaintMessage(power);
            body();
            s.fake.window.postMessage({WM_COMMAND, kExitCommandMenu129, 0});
        };
        CTamberApp app;
        app.InitInstance();
        app.ExitInstance();
    }

    // One repaint after `change`; how many presents it made.
    std::size_t repaintAfter(const std::function<void(ControlTable&)>& change) {
        const std::size_t presents = s.fake.window.presentedRegions.size();
        windowModel().update(change);
        windowModel().invalidate();
        onPaintMessage(power);
        return s.fake.window.presentedRegions.size() - presents;
    }

    // The window's picture and the screen's equal a whole paint of the
    // model's state with the frame the last paint showed.
    void expectAsWholePaint(const std::string& step) {
        SCOPED_TRACE(step);
        const ImageRecord& shown = uiState().surface.backBuffer;
        ImageRecord whole;
        ASSERT_TRUE(createImage32(shown.width, shown.height, whole));
        whole.scale = shown.scale;
        int frame = (batteryFrame() + kBatteryFrames - 1) % kBatteryFrames;
        paintMainWindow(windowModel().snapshot(), windowPictures(), power, frame, s.canvas, whole);
        std::size_t differing = 0;
        for (std::size_t i = 0; i < whole.pixels.size(); i += 4)
            differing += !std::equal(whole.pixels.begin() + i, whole.pixels.begin() + i + 4, shown.pixels.begin() + i);
        EXPECT_EQ(differing, 0u) << "pixels of the window's picture differ from a whole paint";
        const Rgb expected = fromBgra(whole.pixels.data(), whole.width, whole.height, imageStride(whole.width, 32));
        const Rgb screen = fromBgra(s.fake.window.presented.data(), s.fake.window.presentedWidth,
                                    s.fake.window.presentedHeight, static_cast<std::size_t>(whole.width) * 4);
        EXPECT_TRUE(screen.bytes == expected.bytes) << "the screen, patched by the presents, differs";
        if (differing) writePng(kActualDir / "damage-repaint.png", fromBgra(shown.pixels.data(), shown.width,
                                                                             shown.height, imageStride(shown.width, 32)));
    }

    const std::vector<WindowRect>& lastRegion() const { return s.fake.window.presentedRegions.back(); }

    WindowScenario s;
    PowerSourceState power{false, true, false, false, 80};
};

// At the screen ratios 1, 1.5 and 2: the changed rectangles are logical, and
// the picture's pixels under them are what a whole paint at the ratio draws.
class DamageRepaintAtRatio : public DamageRepaint, public ::testing::WithParamInterface<double> {};

TEST_P(DamageRepaintAtRatio, EveryChangeGivesThePictureOfAWholePaint) {
    s.fake.window.ratio = GetParam();
    struct Step {
        const char* name;
        std::function<void(ControlTable&)> change;
    };
    const ControlRect load = windowModel().control(kCpuLoadLabel).rect;
    const std::vector<Step> steps = {
        {"a label's text", [](ControlTable& t) { t.setText(kCpuLoadLabel, u"100 %"); }},
        {"a shorter text", [](ControlTable& t) { t.setText(kCpuLoadLabel, u"7 %"); }},
        {"a device box ticked", [](ControlTable& t) { t.setChecked(kFirstDeviceCheckBox, !t.checked(kFirstDeviceCheckBox)); }},
        {"a slider's thumb", [](ControlTable& t) { moveToTheOtherEnd(t, kSleepSlider); }},
        {"a slider disabled", [](ControlTable& t) { t.enableWindow(kBrightnessSlider, false); }},
        {"a label hidden", [](ControlTable& t) { t.setShown(kCpuLoadLabel, false); }},
        {"and shown again", [](ControlTable& t) { t.setShown(kCpuLoadLabel, true); }},
        {"a device box hidden", [](ControlTable& t) { t.showWindow(kFirstDeviceCheckBox + 1, false); }},
        {"a mode button hovered", [](ControlTable& t) { t.find(1002)->mouseOver = true; }},
        {"the hover moves on", [](ControlTable& t) {
             t.find(1002)->mouseOver = false;
             t.find(1003)->mouseOver = true;
         }},
        {"Apply enabled and pressed", [](ControlTable& t) {
             t.enableWindow(kApplyButton, true);
             t.setPressed(kApplyButton, true);
         }},
        {"the focus on a device box", [](ControlTable& t) { t.setFocused(kFirstDeviceCheckBox); }},
        {"the focus on a slider", [](ControlTable& t) { t.setFocused(kDisplayOffSlider); }},
        {"the focused slider moves", [](ControlTable& t) { moveToTheOtherEnd(t, kDisplayOffSlider); }},
        {"box 1060's text moves the mode picture",
         [](ControlTable& t) { t.setText(kAcDcSwitchCheckBox, u"Switch on its own to\\nthe ###00 mode"); }},
        {"the mode picture hidden", [](ControlTable& t) { t.setShown(kModeIconImage, false); }},
        {"a label moved over its neighbour", [load](ControlTable& t) { t.moveControl(kCpuLoadLabel, load.x - 30, load.y + 4); }},
        {"two changes far apart", [](ControlTable& t) {
             t.setText(kBatteryPercentLabel, u"100%");
             t.setChecked(kLastDeviceCheckBox, !t.checked(kLastDeviceCheckBox));
         }},
    };
    inProgram([&] {
        expectAsWholePaint("the first paint");
        for (const Step& step : steps) {
            EXPECT_EQ(repaintAfter(step.change), 1u) << step.name << ": one present";
            if (s.fake.window.presentedRegions.empty()) continue;
            EXPECT_NE(lastRegion(), (std::vector<WindowRect>{{0, 0, 781, 484}})) << step.name << ": not the whole window";
            expectAsWholePaint(step.name);
        }
        // The charging animation: a frame a paint, nothing else changed.
        power = {false, true, true, true, 80};
        for (int paint = 0; paint < 5; ++paint) {
            EXPECT_EQ(repaintAfter([](ControlTable&) {}), 1u) << "charging frame " << paint;
            expectAsWholePaint("charging frame " + std::to_string(paint));
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Ratios, DamageRepaintAtRatio, ::testing::Values(1.0, 1.5, 2.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return "Ratio" + std::to_string(static_cast<int>(info.param * 100));
                         });

TEST_F(DamageRepaint, AStatusPassPresentsOnlyTheFigureThatChanged) {
    inProgram([&] {
        refreshStatus();
        onPaintMessage(currentPowerSource());
        const std::size_t presents = s.fake.window.presentedRegions.size();

        refreshStatus();
        onPaintMessage(currentPowerSource());
        EXPECT_EQ(s.fake.window.presentedRegions.size(), presents) << "nothing changed, nothing presented";

        const ControlState before = windowModel().control(kBatteryPercentLabel);
        s.fake.powerStatus.status.batteryLifePercent = 79;
        refreshStatus();
        onPaintMessage(currentPowerSource());
        ASSERT_EQ(s.fake.window.presentedRegions.size(), presents + 1);
        const ControlState after = windowModel().control(kBatteryPercentLabel);
        ASSERT_NE(after.text, before.text);
        ASSERT_EQ(lastRegion().size(), 1u);
        const WindowRect r = lastRegion()[0];
        // The figure's place, and no more than its text with the ink's margin.
        EXPECT_LE(r.x, after.rect.x);
        EXPECT_LE(r.y, after.rect.y);
        EXPECT_GE(r.x, after.rect.x - kTextInkMargin);
        EXPECT_GE(r.y, after.rect.y - kTextInkMargin);
        EXPECT_LE(r.height, 16 + 2 * kTextInkMargin + 4);
        EXPECT_LE(r.width, 80);
        expectAsWholePaint("after the status pass");
    });
}

}  // namespace
}  // namespace nelvo
