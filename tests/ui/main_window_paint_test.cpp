// The window's paint: the power-source icon and its charging frames, what is
// left out without a battery, the mode picture in the text of box 1060, and
// the paint message (hidden windows are not painted; a shown one is presented
// once, with the tooltip of the power source rebuilt).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/global_state.h"
#include "platform/ports/platform.h"
#include "support/fake_canvas.h"
#include "support/fake_platform.h"
#include "support/fake_tooltips.h"
#include "support/picture_fixtures.h"
#include "ui/control_ids.h"
#include "ui/main_window_paint.h"
#include "ui/main_window_surface.h"
#include "ui/window_pictures.h"
#include "ui/tooltips.h"
#include "ui/window_damage.h"
#include "ui/window_tooltips.h"
#include "config/language_texts.h"
#include "ui_fixture.h"

namespace nelvo {
namespace {

using test::Bgra;
using test::FakeCanvas;
using test::pixelAt;
using test::show;
using test::solidImage;

// The look is a base picture, a charging frame drawn over it (-1 for none) and the key of the
// source text. The first flag is noBattery and overrides the others.
TEST(PowerSourceLook, StateDecidesThePictureAndTheSourceText) {
    struct Case {
        const char* name;
        PowerSourceState state;
        PowerSourceLook look;
    };
    // On battery the bands are 67 and up for picture 1, 34 to 66 for 10, 11 to 33 for 11, and 10
    // or less for 12. The rows on either side of each limit pin it down.
    const Case cases[] = {
        {"no battery, whatever else", {true, true, true, true}, {3, -1, u"AC"}},
        {"on mains, not charging", {false, true, false, false}, {0, -1, u"AC"}},
        {"on battery, charge unknown", {false, false, true, true}, {1, -1, u"Battery"}},
        // On battery the picture follows the charge band.
        {"on battery, full", {false, false, false, false, 100}, {1, -1, u"Battery"}},
        {"on battery, 67 %", {false, false, false, false, 67}, {1, -1, u"Battery"}},
        {"on battery, 66 %: two bars", {false, false, false, false, 66}, {10, -1, u"Battery"}},
        {"on battery, 34 %", {false, false, false, false, 34}, {10, -1, u"Battery"}},
        {"on battery, 33 %: the yellow warning", {false, false, false, false, 33}, {11, -1, u"Battery"}},
        {"on battery, 11 %", {false, false, false, false, 11}, {11, -1, u"Battery"}},
        {"on battery, 10 %: red, low", {false, false, false, false, 10}, {12, -1, u"Battery"}},
        {"on battery, empty", {false, false, false, false, 0}, {12, -1, u"Battery"}},
        {"on mains the charge changes nothing", {false, true, false, false, 5}, {0, -1, u"AC"}},
        {"charging fast", {false, true, true, true}, {2, 5, u"AC"}},
        {"topping up", {false, true, true, false}, {2, 7, u"AC"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Step 6 tells the two charging sequences apart: the fast one shows picture 5 there and
        // the slow one picture 7.
        const PowerSourceLook look = powerSourceLook(c.state, 6);
        EXPECT_EQ(look.base, c.look.base);
        EXPECT_EQ(look.frame, c.look.frame);
        EXPECT_EQ(std::u16string(look.sourceKey), std::u16string(c.look.sourceKey));
    }
}

TEST(PowerSourceLook, ChargingFramesRunThroughTheirSequences) {
    std::vector<int> fast, slow;
    // Eighteen steps go past the end of the cycle, so the last two entries show the wrap: step 16
    // is step 0 again.
    for (int frame = 0; frame < 18; ++frame) {
        fast.push_back(powerSourceLook({false, true, true, true}, frame % kBatteryFrames).frame);
        slow.push_back(powerSourceLook({false, true, true, false}, frame % kBatteryFrames).frame);
    }
    // Fast charging changes the picture on each step and repeats after four. Topping up holds each
    // picture for four steps, so its sequence fills the whole cycle of 16.
    EXPECT_EQ(fast, (std::vector<int>{2, 4, 5, 6, 2, 4, 5, 6, 2, 4, 5, 6, 2, 4, 5, 6, 2, 4}));
    EXPECT_EQ(slow, (std::vector<int>{2, 2, 2, 2, 7, 7, 7, 7, 8, 8, 8, 8, 9, 9, 9, 9, 2, 2}));
}

// The window's pictures as solid blocks, the background a 200 x 120 field.
class MainWindowPaintTest : public test::UiFixture {
protected:
    MainWindowPaintTest() {
        WindowPictures& p = windowPictures();
        p.background = solidImage(781, 484, test::kBackdrop);
        // Each slot gets its own first colour byte, ten times its index, so a pixel read back from
        // the buffer tells which picture lies on top: 50 means slot 5.
        ImageStaticPictures& source = p.imageStatics[kPowerSourceIcon];
        for (int i = 0; i < kImageStaticSlots; ++i)
            source.images[i] = solidImage(68, 17, {static_cast<std::uint8_t>(10 * i), 0, 0, 255});
        p.imageStatics[kModeIconImage].images[0] = solidImage(4, 4, kModeIcon);
        p.checkBox.checked = solidImage(15, 15, {0, 0, 90, 255});
        createBackBuffer();
        platform_.tooltips = &tooltips;
        platform_.window = &window;
        platform_.canvas = &canvas;
        setPlatform(&platform_);
    }

    // Returns the drawn texts in call order, cut from the first quote on, so the quotes stay part
    // of each string and expected values must carry them. A textOut line without a quote would
    // make substr throw.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const std::string& line : canvas.lines())
            if (line.rfind("textOut", 0) == 0) out.push_back(line.substr(line.find('"')));
        return out;
    }
    // Paints into a fresh buffer with a frame counter of its own, so a test's own counter does not
    // move. The pixel is read one step inside the icon's corner.
    Bgra iconPixel() {
        ImageRecord buffer = solidImage(781, 484, test::kBackdrop);
        int frame = 0;
        paintMainWindow(model().snapshot(), windowPictures(), power, frame, canvas, buffer);
        const ControlRect r = model().control(kPowerSourceIcon).rect;
        return pixelAt(buffer, r.x + 1, r.y + 1);
    }

    static constexpr Bgra kModeIcon{7, 7, 7, 255};
    // The default is the plain mains case, on mains and not charging, in which no charging frame
    // is drawn. Tests change it before they paint.
    PowerSourceState power{false, true, false, false};
    FakeCanvas canvas;
    test::FakeTooltips tooltips;
    Platform platform_;
};

TEST_F(MainWindowPaintTest, TextsComeInPaintOrderAndTheBatteryFiguresOnlyWithABattery) {
    model().update([](ControlTable& t) {
        t.setText(kBatteryTimeLabel, u"time");
        t.setText(kBatteryPercentLabel, u"pct");
        t.setText(kBatteryTimeCaption, u"caption");
        t.setText(kCpuLoadCaption, u"load");
        t.setText(kBrightnessLabel, u"level");
        t.setText(kVersionLabel, u"ver");
        t.setText(kApplyButton, u"Apply");
        t.setText(kAcDcSwitchCheckBox, u"");
        for (int id = kFirstDeviceCheckBox; id <= kLastDeviceCheckBox; ++id) t.setText(id, u"");
    });
    ImageRecord buffer = solidImage(781, 484, test::kBackdrop);
    // The same buffer serves both passes, but the recorded calls are cleared each time, so the
    // first and last lines checked below belong to this paint alone.
    for (bool noBattery : {false, true}) {
        canvas.calls.clear();
        int frame = 0;
        power.noBattery = noBattery;
        paintMainWindow(model().snapshot(), windowPictures(), power, frame, canvas, buffer);
        std::vector<std::string> drawn = texts();
        // Keep the texts set above; the resource's other texts are not the point.
        std::erase_if(drawn, [](const std::string& t) {
            for (const char* kept : {"\"time\"", "\"pct\"", "\"caption\"", "\"load\"", "\"level\"", "\"ver\"", "\"Apply\""})
                if (t == kept) return false;
            return true;
        });
        // The three battery texts are painted first, so the list without a battery is this one
        // with its head removed and the order of the rest unchanged.
        const std::vector<std::string> withBattery{"\"time\"", "\"pct\"", "\"caption\"", "\"load\"",
                                                   "\"level\"", "\"ver\"", "\"Apply\""};
        const std::vector<std::string> without{"\"load\"", "\"level\"", "\"ver\"", "\"Apply\""};
        EXPECT_EQ(drawn, noBattery ? without : withBattery) << "noBattery " << noBattery;
        // The canvas session must enclose all drawing: begin with the window's full size comes
        // first and end comes last.
        EXPECT_EQ(canvas.lines().front(), "begin 781 484");
        EXPECT_EQ(canvas.lines().back(), "end");
    }
}

TEST_F(MainWindowPaintTest, ChargingDrawsTheFrameOverTheChargingPictureAndAdvancesOnePerPaint) {
    ImageRecord buffer = solidImage(781, 484, test::kBackdrop);
    power = {false, true, true, true};
    const ControlRect r = model().control(kPowerSourceIcon).rect;
    std::vector<int> shown;
    // Starting at 14 takes the four paints over the wrap: steps 14, 15, 0 and 1 show pictures 5,
    // 6, 2 and 4, and the counter is left at 2.
    int frame = 14;
    for (int paint = 0; paint < 4; ++paint) {
        const PaintOutcome outcome = paintMainWindow(model().snapshot(), windowPictures(), power, frame, canvas, buffer);
        // Dividing by ten turns the colour byte back into a slot number. It must agree with the
        // frame the paint reports, so the outcome and the pixels cannot drift apart.
        shown.push_back(pixelAt(buffer, r.x + 1, r.y + 1)[0] / 10);
        EXPECT_EQ(outcome.powerSource.frame, shown.back());
    }
    EXPECT_EQ(shown, (std::vector<int>{5, 6, 2, 4})) << "frames 14, 15, then round to 0 and 1";
    EXPECT_EQ(frame, 2);

    // Picture 3 carries the byte 30. The flag has to win here although the same window was
    // charging a moment ago.
    power = {true, false, false, false};
    EXPECT_EQ(iconPixel()[0], 30) << "no battery: NonBattery";
}

TEST_F(MainWindowPaintTest, TheModePictureStandsTenPixelsAboveThePlaceholdersLine) {
    // The text holds a backslash and an n as two characters, which the paint treats as a line
    // break, so the placeholder stands on the second line.
    model().update(&ControlTable::setText, kAcDcSwitchCheckBox, u"auto\\nswitch to ###00 mode");
    model().update(&ControlTable::setChecked, kAcDcSwitchCheckBox, true);
    ImageRecord buffer = solidImage(781, 484, test::kBackdrop);
    int frame = 0;
    const PaintOutcome outcome = paintMainWindow(model().snapshot(), windowPictures(), power, frame, canvas, buffer);
    const ControlRect box = model().control(kAcDcSwitchCheckBox).rect;
    // Across, 15 is the width of the checked picture, 3 the gap after it, and "switch to " has 10
    // characters of 6 pixels. Down, the second line starts 17 pixels below the first: 12 of text
    // height and 5 more.
    const PlaceholderSpot expected{box.x + 15 + 3 + 10 * 6, box.y + 12 + 5};
    ASSERT_EQ(outcome.modeIconAt, expected);
    // The first pixel checked is the top row of the mode picture and the second lies just above
    // it, so a rise one pixel too small or too large fails one of the two.
    EXPECT_EQ(show(pixelAt(buffer, expected.x, expected.y - kModeIconRise)), show(kModeIcon));
    EXPECT_EQ(show(pixelAt(buffer, expected.x, expected.y - kModeIconRise - 1)), show(test::kBackdrop));
}

TEST_F(MainWindowPaintTest, AHiddenWindowIsNotPaintedAndAShownOneIsPresentedOnce) {
    model().update(&ControlTable::setText, kAcDcSwitchCheckBox, u"to ###00 mode");
    model().update(&ControlTable::setChecked, kAcDcSwitchCheckBox, true);
    // The tooltips have to exist before the paint, since it moves the mode picture's tool and the
    // lookup with at() below throws if the tool is absent.
    createTooltips();
    installWindowTooltips();
    model().invalidate();
    onPaintMessage(power);
    // A hidden window still uses up the repaint request, though it counts no paint and keeps no
    // picture.
    EXPECT_FALSE(model().repaintPending());
    EXPECT_EQ(paintCount(), 0) << "hidden";
    EXPECT_EQ(batteryFrame(), 0) << "the animation stands still while hidden";
    EXPECT_FALSE(lastPaintedPicture());

    globalState.windowShown = 1;
    power.mainsTimerMode = false;
    onPaintMessage(power);
    EXPECT_EQ(paintCount(), 1);
    EXPECT_EQ(batteryFrame(), 1);
    ASSERT_TRUE(lastPaintedPicture());
    EXPECT_EQ(lastPaintedPicture()->width, 781);
    // The mode picture moved into the text, and its tooltip with it.
    const ControlRect box = model().control(kAcDcSwitchCheckBox).rect;
    const ControlRect icon = model().control(kModeIconImage).rect;
    // The paint writes the placeholder's place back into the model. 18 is the check box picture
    // with its gap, and "to " adds 3 characters of 6 pixels. The text has one line, so the height
    // is counted from the top of the box.
    EXPECT_EQ(icon.x, box.x + 18 + 3 * 6);
    EXPECT_EQ(icon.y, box.y - kModeIconRise);
    EXPECT_EQ(tooltips.tools.at(kModeIconImage).rect.left, icon.x);
    // The language file of the fixture has no "pwrSource": the tooltip is empty, and rebuilt.
    const std::vector<std::string> calls = tooltips.lines();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "updateText 1047 \"\""), calls.end());
}

// While shown, a repaint draws and presents only what changed: the first paint
// all of the window, then nothing when nothing changed (the animation still
// moves on), one label's place when one label changed, all of it again when
// asked for the whole window.
TEST_F(MainWindowPaintTest, ARepaintDrawsAndPresentsOnlyWhatChanged) {
    // The window is shown before the first paint message, so that message already presents the
    // whole window and leaves a picture to compare later ones with.
    globalState.windowShown = 1;
    model().update(&ControlTable::setText, kCpuLoadLabel, u"12 %");
    onPaintMessage(power);
    const std::vector<WindowRect> whole{{0, 0, 781, 484}};
    ASSERT_EQ(window.presentedRegions.size(), 1u);
    EXPECT_EQ(window.presentedRegions[0], whole);

    canvas.calls.clear();
    model().invalidate();
    onPaintMessage(power);
    // The number of presented regions stays at one, while the paint count and the battery frame
    // both go on to 2: a paint with no difference still counts as a paint.
    EXPECT_EQ(window.presentedRegions.size(), 1u) << "nothing changed, nothing presented";
    EXPECT_EQ(canvas.lines(), std::vector<std::string>{}) << "nor drawn";
    EXPECT_EQ(paintCount(), 2);
    EXPECT_EQ(batteryFrame(), 2);

    // The new text is one character longer than the old. Both start at the label's left edge, so
    // the place of the new one, 30 pixels wide before the margin, also covers the 24 of the old.
    model().update(&ControlTable::setText, kCpuLoadLabel, u"100 %");
    model().invalidate();
    onPaintMessage(power);
    ASSERT_EQ(window.presentedRegions.size(), 2u);
    // One label must give one rectangle, and the assertion also guards the index that follows.
    ASSERT_EQ(window.presentedRegions[1].size(), 1u);
    const WindowRect r = window.presentedRegions[1][0];
    const ControlRect label = model().control(kCpuLoadLabel).rect;
    // The label's text (5 characters of 6 pixels, 12 high) with the ink's margin around.
    EXPECT_EQ(r, (WindowRect{label.x - kTextInkMargin, label.y - kTextInkMargin, 5 * 6 + 2 * kTextInkMargin,
                             12 + 2 * kTextInkMargin}));
    const std::vector<std::string> drawn = texts();
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "\"100 %\""), drawn.end());
    EXPECT_LE(drawn.size(), 3u) << "the label and the neighbours reaching into its place, not every text";
    // The clip is given by its edges, left, top, right and bottom, while the presented rectangle
    // holds a width and a height, hence the sums.
    const std::string clip = "setClip " + std::to_string(r.x) + " " + std::to_string(r.y) + " " +
                             std::to_string(r.x + r.width) + " " + std::to_string(r.y + r.height);
    const std::vector<std::string> calls = canvas.lines();
    EXPECT_NE(std::find(calls.begin(), calls.end(), clip), calls.end()) << clip;

    // Nothing has changed since the last paint, so invalidate() would present nothing here.
    // invalidateAll() must bring the whole window regardless.
    model().invalidateAll();
    onPaintMessage(power);
    ASSERT_EQ(window.presentedRegions.size(), 3u);
    EXPECT_EQ(window.presentedRegions[2], whole);
}

}  // namespace
}  // namespace nelvo
