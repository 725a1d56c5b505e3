// Golden pictures: the main window as the program paints it, started on the
// fake machine with the shipped data and pictures, and single controls drawn
// alone, compared pixel for pixel with the PNGs in tests/golden. Texts are
// drawn by Qt on the offscreen platform in the Liberation fonts.
//
// After an intended change of the look, regenerate them and look at them:
//   NELVO_UPDATE_GOLDEN=1 ctest --test-dir build/default -R Golden
// A failing comparison leaves the picture it got in build/<preset>/golden-actual/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/global_state.h"
#include "golden/golden_support.h"
#include "status/battery_status.h"
#include "ui/check_box_drawing.h"
#include "ui/focus_ring_drawing.h"
#include "ui/graph_button_drawing.h"
#include "ui/label_drawing.h"
#include "ui/slider_drawing.h"
#include "ui/image/stretch_copy.h"
#include "ui/system_button_drawing.h"
#include "ui/window_pictures.h"

namespace nelvo {
namespace {

using namespace golden;

TEST(Golden, FullSeriesWithNormalInUse) {
    WindowScenario s;
    std::vector<Rgb> shots = s.run(1, {0});
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].width, 781);
    EXPECT_EQ(shots[0].height, 484);
    expectGolden("window-normal", shots[0]);
}

TEST(Golden, KeyboardPortHidesTheBrightnessRow) {
    WindowScenario s;
    s.fake.vesk.registers[1108] = 0x40;
    expectGolden("window-no-brightness-row", s.run(1, {0}).at(0));
}

TEST(Golden, OnlyTheOpticalDriveAndTheVideoEngine) {
    WindowScenario s;
    std::ofstream(s.fake.folder() / "Setting" / "group12.lua", std::ios::trunc) << "ODD(1)\nVID(1)\n";
    expectGolden("window-odd-vid", s.run(1, {0}).at(0));
}

TEST(Golden, NoBattery) {
    WindowScenario s;
    s.battery.present = false;
    s.fake.powerStatus.status.batteryFlag = SystemPowerStatus::kNoBatteryFlag;
    expectGolden("window-no-battery", s.run(1, {0}).at(0));
}

// On battery at a quarter charge: the battery picture at its yellow warning
// level, and the time left under its own caption.
TEST(Golden, OnBatteryAtTheWarningLevel) {
    WindowScenario s;
    s.fake.powerStatus.status = {0, 1, 25, 2 * 3600 + 5 * 60, SystemPowerStatus::kUnknownLifeTime};
    expectGolden("window-battery-warning", s.run(1, {0}, [] { refreshStatus(); }).at(0));
}

// Charging, with the charge word above its high mark (Red) and below it
// (Yellow): two frames of each sequence.
TEST(Golden, ChargingFrames) {
    struct Case {
        const char* name;
        uint32_t chargeWord;
        std::vector<int> frames;
    };
    for (const Case& c : {Case{"fast", 1200, {1, 2}}, Case{"topup", 500, {4, 8}}}) {
        SCOPED_TRACE(c.name);
        WindowScenario s;
        s.fake.powerStatus.status.batteryFlag = 1 | SystemPowerStatus::kChargingFlag;
        s.setWord(1076, c.chargeWord);
        std::vector<Rgb> shots = s.run(c.frames.back() + 1, c.frames, [] { refreshStatus(); });
        ASSERT_EQ(shots.size(), 2u);
        for (std::size_t i = 0; i < shots.size(); ++i)
            expectGolden("window-charging-" + std::string(c.name) + "-frame" + std::to_string(c.frames[i]), shots[i]);
    }
}

// On a HiDPI screen (the ratio the host reports under QT_SCALE_FACTOR=2, and
// a fractional one): the same layout at the screen's pixels, the pictures
// from the art drawn at twice the size, the text at the screen's resolution.
TEST(Golden, AtTheScreensDevicePixelRatio) {
    struct Case {
        const char* name;
        double ratio;
        bool onBattery;
        int width, height;
    };
    for (const Case& c : {Case{"window-normal-2x", 2.0, false, 1562, 968},
                          Case{"window-battery-warning-2x", 2.0, true, 1562, 968},
                          Case{"window-normal-1.5x", 1.5, false, 1172, 726}}) {
        SCOPED_TRACE(c.name);
        WindowScenario s;
        s.fake.window.ratio = c.ratio;
        if (c.onBattery) s.fake.powerStatus.status = {0, 1, 25, 2 * 3600 + 5 * 60, SystemPowerStatus::kUnknownLifeTime};
        const Rgb shot = s.run(1, {0}, [] { refreshStatus(); }).at(0);
        EXPECT_EQ(shot.width, c.width);
        EXPECT_EQ(shot.height, c.height);
        EXPECT_EQ(s.fake.window.presentedScale, c.ratio);
        expectGolden(c.name, shot);
    }
}

// The window at ratio 2 is drawn at that resolution, not made from the 1x
// picture. Two measures, each tried first on what it must reject:
// - a picture enlarged pixel by pixel is made of uniform 2 x 2 blocks; a
//   real one has many uneven blocks along the edges of text and icons;
// - a smoothly enlarged (blurred) picture halves every step between
//   neighbours; a sharp one has as many steep steps per window pixel of
//   edge as the 1x picture, twice as many in all (its edges are twice as
//   long in pixels).
namespace sharpness {

int luma(const Rgb& p, int x, int y) {
    const std::uint8_t* q = &p.bytes[(static_cast<std::size_t>(y) * p.width + x) * 3];
    return (q[0] * 299 + q[1] * 587 + q[2] * 114) / 1000;
}

// Over rows [top, bottom) (the whole picture by default).
double unevenBlockShare(const Rgb& p, int top = 0, int bottom = -1) {
    if (bottom < 0) bottom = p.height;
    long uneven = 0, blocks = 0;
    for (int y = top; y + 1 < bottom; y += 2)
        for (int x = 0; x + 1 < p.width; x += 2, ++blocks) {
            const int a = luma(p, x, y);
            uneven += std::abs(luma(p, x + 1, y) - a) > 8 || std::abs(luma(p, x, y + 1) - a) > 8 ||
                      std::abs(luma(p, x + 1, y + 1) - a) > 8;
        }
    return static_cast<double>(uneven) / blocks;
}

// Steps of at least 96 levels between a pixel and its right or lower neighbour.
long steepSteps(const Rgb& p) {
    long n = 0;
    for (int y = 0; y + 1 < p.height; ++y)
        for (int x = 0; x + 1 < p.width; ++x) {
            const int here = luma(p, x, y);
            n += (std::abs(luma(p, x + 1, y) - here) >= 96) + (std::abs(luma(p, x, y + 1) - here) >= 96);
        }
    return n;
}

// `p` at twice its size, each pixel repeated (`smooth` false) or
// interpolated linearly between pixel centres (`smooth` true).
Rgb enlarged(const Rgb& p, bool smooth) {
    Rgb out{p.width * 2, p.height * 2, {}};
    out.bytes.resize(static_cast<std::size_t>(out.width) * out.height * 3);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 3; ++c) {
                auto at = [&](int sx, int sy) {
                    sx = std::clamp(sx, 0, p.width - 1);
                    sy = std::clamp(sy, 0, p.height - 1);
                    return p.bytes[(static_cast<std::size_t>(sy) * p.width + sx) * 3 + c];
                };
                double v = at(x / 2, y / 2);
                if (smooth) {
                    const double fx = (x + 0.5) / 2 - 0.5, fy = (y + 0.5) / 2 - 0.5;
                    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
                    const double tx = fx - x0, ty = fy - y0;
                    v = (at(x0, y0) * (1 - tx) + at(x0 + 1, y0) * tx) * (1 - ty) +
                        (at(x0, y0 + 1) * (1 - tx) + at(x0 + 1, y0 + 1) * tx) * ty;
                }
                out.bytes[(static_cast<std::size_t>(y) * out.width + x) * 3 + c] = static_cast<std::uint8_t>(
                    std::lround(v));
            }
    return out;
}

}  // namespace sharpness

TEST(Golden, TheWindowAtRatioTwoIsSharperThanAnEnlargedOneX) {
    using namespace sharpness;
    WindowScenario one;
    const Rgb at1 = one.run(1, {0}).at(0);
    WindowScenario two;
    two.fake.window.ratio = 2.0;
    const Rgb at2 = two.run(1, {0}).at(0);
    ASSERT_EQ(at2.width, 2 * at1.width);

    const Rgb doubled = enlarged(at1, false);
    const Rgb blurred = enlarged(at1, true);
    const double unevenDoubled = unevenBlockShare(doubled), uneven2 = unevenBlockShare(at2);
    // The header holds pictures only (the mode buttons, help and close): it
    // shows the pictures are drawn from the 2x art, not only the text at 2x.
    const int header = 2 * 136;
    const double unevenHeaderDoubled = unevenBlockShare(doubled, 0, header);
    const double unevenHeader2 = unevenBlockShare(at2, 0, header);
    const long steps1 = steepSteps(at1), stepsBlurred = steepSteps(blurred), steps2 = steepSteps(at2);
    // The measures reject what they must.
    EXPECT_EQ(unevenDoubled, 0.0);
    EXPECT_EQ(unevenHeaderDoubled, 0.0);
    EXPECT_LT(stepsBlurred, steps1) << "a blurred picture keeps fewer steep steps than the 1x one";
    // The real picture passes both.
    EXPECT_GT(uneven2, 0.02) << "share of uneven 2 x 2 blocks";
    EXPECT_GT(unevenHeader2, 0.01) << "share of uneven 2 x 2 blocks among the pictures of the header";
    EXPECT_GT(steps2, steps1 * 3 / 2) << "steep steps: 1x " << steps1 << ", blurred " << stepsBlurred;
    RecordProperty("uneven_blocks_2x_permille", static_cast<int>(uneven2 * 1000));
    RecordProperty("uneven_header_blocks_2x_permille", static_cast<int>(unevenHeader2 * 1000));
    RecordProperty("steep_steps_1x", static_cast<int>(steps1));
    RecordProperty("steep_steps_2x", static_cast<int>(steps2));
    RecordProperty("steep_steps_blurred", static_cast<int>(stepsBlurred));
}

// Single controls drawn alone on a plain field, with the shipped pictures.
class GoldenControl : public ::testing::Test {
protected:
    GoldenControl() {
        for (const char* folder : {"image", "img"})
            fs::copy(fs::path(NELVO_PROGRAM_DIR) / folder, fake.folder() / folder, fs::copy_options::recursive);
        loadWindowPictures(pictures);
    }
    Rgb draw(int width, int height, const std::function<void(ImageRecord&)>& paint) {
        ImageRecord field;
        createImage32(width, height, field);
        for (std::size_t i = 0; i < field.pixels.size(); i += 4) {
            field.pixels[i] = 0xF4;
            field.pixels[i + 1] = 0xF5;
            field.pixels[i + 2] = 0xF6;
            field.pixels[i + 3] = 0xFF;
        }
        canvas.begin({field.pixels.data(), width, height, static_cast<int>(imageStride(width, 32))});
        paint(field);
        canvas.end();
        return fromBgra(field.pixels.data(), width, height, imageStride(width, 32));
    }
    static ControlState control(ControlKind kind, ControlRect rect, std::u16string text = {}) {
        ControlState c;
        c.kind = kind;
        c.rect = rect;
        c.windowVisible = true;
        c.text = std::move(text);
        return c;
    }

    test::FakePlatform fake;
    WindowPictures pictures;
    QtCanvas canvas;
};

TEST_F(GoldenControl, ApplyButtonPressed) {
    ControlState apply = control(ControlKind::SystemButton, {4, 4, 72, 23}, u"Apply");
    apply.pressed = true;
    expectGolden("control-apply-pressed",
                 draw(80, 31, [&](ImageRecord& f) { drawSystemButton(apply, pictures.systemButton, canvas, f); }));
}

// Enabled above disabled: the disabled one flat and pale, its caption grey.
TEST_F(GoldenControl, CancelButtonEnabledAndDisabled) {
    ControlState enabled = control(ControlKind::SystemButton, {4, 4, 72, 23}, u"Cancelar");
    ControlState disabled = enabled;
    disabled.rect.y = 31;
    disabled.windowEnabled = false;
    expectGolden("control-cancel-enabled-disabled", draw(80, 58, [&](ImageRecord& f) {
                     drawSystemButton(enabled, pictures.systemButton, canvas, f);
                     drawSystemButton(disabled, pictures.systemButton, canvas, f);
                 }));
}

TEST_F(GoldenControl, CheckBoxCheckedOnTwoLines) {
    ControlState box = control(ControlKind::CheckBox, {4, 4, 121, 15}, u"Power off\\nLCD panel");
    box.checked = true;
    expectGolden("control-checkbox-checked",
                 draw(130, 44, [&](ImageRecord& f) { drawCheckBox(box, pictures.checkBox, canvas, f); }));
}

TEST_F(GoldenControl, Label) {
    ControlState label = control(ControlKind::Label, {4, 4, 84, 23}, u"Charging time:\\n 1 hr 25 min");
    expectGolden("control-label", draw(110, 56, [&](ImageRecord&) { drawLabel(label, canvas); }));
}

TEST_F(GoldenControl, SliderHalfWayAndDisabled) {
    ControlState slider = control(ControlKind::Slider, {0, 0, 77, 23});
    slider.rangeMax = 16;
    slider.pos = 8;
    ControlState disabled = slider;
    disabled.rect.y = 25;
    disabled.windowEnabled = false;
    expectGolden("control-slider", draw(77, 48, [&](ImageRecord& f) {
                     drawSlider(slider, pictures.slider, f);
                     drawSlider(disabled, pictures.slider, f);
                 }));
}

// The keyboard focus's ring on Default, a check box and a slider: in the
// accent colour, clear of each control's own picture and caption.
TEST_F(GoldenControl, FocusRingOnAButtonACheckBoxAndASlider) {
    ControlState button = control(ControlKind::SystemButton, {6, 6, 72, 23}, u"Default");
    // Its rectangle narrower than its caption, as the dialog's boxes are.
    ControlState box = control(ControlKind::CheckBox, {6, 38, 69, 15}, u"Power off HDMI");
    box.checked = true;
    ControlState slider = control(ControlKind::Slider, {6, 62, 77, 23});
    slider.rangeMax = 7;
    slider.pos = 5;
    expectGolden("control-focus-ring", draw(136, 92, [&](ImageRecord& f) {
                     drawSystemButton(button, pictures.systemButton, canvas, f);
                     drawCheckBox(box, pictures.checkBox, canvas, f);
                     drawSlider(slider, pictures.slider, f);
                     drawFocusRing(button.rect, f);
                     drawFocusRing(checkBoxInkRect(box, pictures.checkBox, canvas, false), f);
                     drawFocusRing(slider.rect, f);
                 }));
}

}  // namespace
}  // namespace nelvo
