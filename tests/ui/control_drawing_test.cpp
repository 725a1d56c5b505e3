// The draw routines of the window's controls: which picture each state draws,
// at which opacity, and where the texts go (the fake canvas measures 6 pixels
// per character and 12 per line).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/fake_canvas.h"
#include "support/image_files.h"
#include "support/temp_folder.h"
#include "support/picture_fixtures.h"
#include "ui/check_box_drawing.h"
#include "ui/graph_button_drawing.h"
#include "ui/image_loading.h"
#include "ui/image_static_drawing.h"
#include "ui/label_drawing.h"
#include "ui/slider_drawing.h"
#include "ui/slider_thumb.h"
#include "ui/image/stretch_copy.h"
#include "ui/system_button_drawing.h"

namespace nelvo {
namespace {

using test::Bgra;
using test::drawnAt;
using test::FakeCanvas;
using test::kBackdrop;
using test::pixelAt;
using test::show;
using test::solidImage;

// Channels are in the order blue, green, red, alpha. The three colours differ in every colour
// channel position that matters, so one pixel tells which picture was drawn.
constexpr Bgra kNormal{200, 10, 10, 255};
constexpr Bgra kActive{10, 200, 10, 255};
constexpr Bgra kSelect{10, 10, 200, 255};

// Builds a control whose window is visible. Fields not set here keep their ControlState defaults,
// so a case that needs a particular enabled, pressed or shown state sets it on the returned copy.
ControlState control(ControlKind kind, ControlRect rect, std::u16string text = {}) {
    ControlState c;
    c.kind = kind;
    c.rect = rect;
    c.windowVisible = true;
    c.text = std::move(text);
    return c;
}

// Keeps the canvas's text calls in the order they were made and drops the rest, such as font
// selections, so a test can compare captions alone. rfind with position 0 matches only at the
// start of the line.
std::vector<std::string> textOuts(const FakeCanvas& canvas) {
    std::vector<std::string> out;
    for (const std::string& line : canvas.lines())
        if (line.rfind("textOut", 0) == 0) out.push_back(line);
    return out;
}

TEST(GraphButtonDrawing, EachStateDrawsItsPictureAtItsOpacity) {
    GraphButtonPictures pictures;
    pictures.normal = solidImage(4, 4, kNormal);
    pictures.active = solidImage(4, 4, kActive);
    // The frame is larger than the lit picture, so its edge shows beside it.
    pictures.select = solidImage(6, 6, kSelect);
    struct Case {
        const char* name;
        bool windowButton, inUse, mouseOver, visible;
        Bgra inside;  // at (0, 0)
        Bgra edge;    // at (5, 5): only the frame reaches it
    };
    // The two kinds of button differ when idle: a mode button is drawn at opacity 100, a window
    // button at full strength. Being in use adds the frame and lights the mode button even without
    // the mouse, and a hidden window draws neither picture.
    const Case cases[] = {
        {"idle mode button is darker", false, false, false, true, drawnAt(kNormal, 100), kBackdrop},
        {"mode button under the mouse", false, false, true, true, kActive, kBackdrop},
        {"mode button in use", false, true, false, true, kActive, kSelect},
        {"in use whatever the mouse does", false, true, true, true, kActive, kSelect},
        {"hidden mode button", false, false, true, false, kBackdrop, kBackdrop},
        {"idle help button at full strength", true, false, false, true, kNormal, kBackdrop},
        {"help button under the mouse", true, false, true, true, kActive, kBackdrop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new back buffer for each case, since a picture left from the case before would hide
        // one that was not drawn.
        ImageRecord backBuffer = solidImage(8, 8, kBackdrop);
        ControlState button = control(c.windowButton ? ControlKind::WindowButton : ControlKind::ModeButton, {0, 0, 4, 4});
        button.inUse = c.inUse;
        button.mouseOver = c.mouseOver;
        button.windowVisible = c.visible;
        FakeCanvas canvas;
        // Both routines get the same set of pictures, so the difference in the idle look comes
        // from the routine and not from the images.
        if (c.windowButton) drawWindowButton(button, pictures, canvas, backBuffer);
        else drawModeButton(button, pictures, canvas, backBuffer);
        EXPECT_EQ(show(pixelAt(backBuffer, 0, 0)), show(c.inside));
        // (5, 5) lies outside the 4 x 4 button but inside the 6 x 6 frame, so the frame must be
        // drawn at its own size and not cut to the control's rectangle.
        EXPECT_EQ(show(pixelAt(backBuffer, 5, 5)), show(c.edge));
        EXPECT_TRUE(textOuts(canvas).empty()) << "the image buttons carry no caption";
        EXPECT_EQ(canvas.font(), dialogFont()) << "the canvas's font is put back";
    }
}

TEST(GraphButtonDrawing, AMissingPictureDrawsNothing) {
    // Default records hold no pixels, the state the pictures are in before anything is loaded into
    // them; drawing must leave the back buffer as it was.
    GraphButtonPictures pictures;  // every picture empty
    ImageRecord backBuffer = solidImage(4, 4, kBackdrop);
    FakeCanvas canvas;
    drawModeButton(control(ControlKind::ModeButton, {0, 0, 0, 0}), pictures, canvas, backBuffer);
    EXPECT_EQ(show(pixelAt(backBuffer, 0, 0)), show(kBackdrop));
}

TEST(SystemButtonDrawing, PictureAndCaptionFollowEnabledAndPressed) {
    constexpr Bgra kEnable{1, 100, 1, 255}, kDoing{1, 1, 100, 255}, kDisable{100, 1, 1, 255};
    SystemButtonPictures pictures;
    pictures.enable = solidImage(72, 23, kEnable);
    pictures.doing = solidImage(72, 23, kDoing);
    pictures.disable = solidImage(72, 23, kDisable);
    // "Apply" is 30 x 12: centred on the 72 x 22 face (x + 21, y + 5); pressed,
    // one further right and down, still inside; disabled, in grey.
    struct Case {
        const char* name;
        bool enabled, pressed;
        Bgra picture;
        std::string caption;
    };
    // Disabled wins over pressed: in the last case both the picture and the caption's place are
    // those of a button that is not pressed.
    const Case cases[] = {
        {"enabled", true, false, kEnable, "textOut 121 205 #000000 \"Apply\""},
        {"enabled and pressed", true, true, kDoing, "textOut 122 206 #000000 \"Apply\""},
        {"disabled", false, false, kDisable, "textOut 121 205 #9A9996 \"Apply\""},
        {"disabled while pressed", false, true, kDisable, "textOut 121 205 #9A9996 \"Apply\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Large enough for the button's real place in the window: it ends at x 172 and y 223,
        // inside 200 x 240.
        ImageRecord backBuffer = solidImage(200, 240, kBackdrop);
        ControlState button = control(ControlKind::SystemButton, {100, 200, 72, 23}, u"Apply");
        button.windowEnabled = c.enabled;
        button.pressed = c.pressed;
        FakeCanvas canvas;
        drawSystemButton(button, pictures, canvas, backBuffer);
        // x 120 is one pixel left of where the caption starts, and the texts go to the fake
        // canvas, so this pixel shows the picture alone.
        EXPECT_EQ(show(pixelAt(backBuffer, 120, 210)), show(c.picture));
        EXPECT_EQ(textOuts(canvas), std::vector<std::string>{c.caption});
    }
}

TEST(LabelDrawing, LinesAtTheTextHeightPlusTwelveAndNothingWhenHiddenOrEmpty) {
    struct Case {
        const char* name;
        std::u16string text;
        bool shown;
        std::vector<std::string> drawn;
    };
    // The break is the two characters backslash and n, as the resource texts hold them, not a line
    // feed. Each line moves down by the text height plus 12, so the second stands at 20 + 12 + 12
    // = 44. The space after the break is kept.
    const Case cases[] = {
        {"one line", u"Level 5", true, {"textOut 10 20 #000000 \"Level 5\""}},
        {"backslash-n breaks the line", u"Charging time:\\n 1 hr 5 min", true,
         {"textOut 10 20 #000000 \"Charging time:\"", "textOut 10 44 #000000 \" 1 hr 5 min\""}},
        {"a real line feed is not a break", u"a\nb", true, {"textOut 10 20 #000000 \"a\nb\""}},
        {"empty text", u"", true, {}},
        {"visible flag clear", u"Level 5", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlState label = control(ControlKind::Label, {10, 20, 84, 23}, c.text);
        // This is the control's own flag; the window stays visible here, so the flag alone has to
        // stop the drawing.
        label.shown = c.shown;
        FakeCanvas canvas;
        drawLabel(label, canvas);
        EXPECT_EQ(textOuts(canvas), c.drawn);
        EXPECT_EQ(canvas.font(), dialogFont());
    }
}

TEST(LabelDrawing, TheVersionEndsAtTheLabelsRightEdgeInTheSmallFont) {
    FakeCanvas canvas;
    drawRightAlignedLabel(control(ControlKind::Label, {576, 456, 140, 23}, u"NV12 ,1.0"), canvas);
    // The text has 9 characters, 54 pixels wide on the fake canvas. The label's right edge is 576
    // + 140 = 716, so the text starts at 716 - 54 = 662. The full list of lines is compared
    // because the order matters: small font first, then the text, then the dialog font put back.
    EXPECT_EQ(canvas.lines(), (std::vector<std::string>{"selectFont \"Arial\" 12 400",
                                                         "textOut 662 456 #000000 \"NV12 ,1.0\"",
                                                         "selectFont \"MS Shell Dlg\" -12 400"}));
}

// Gives each test its own set of 15 x 15 pictures, one colour for each state. Google Test builds
// the fixture anew for every test, so a change to the pictures in one cannot reach another.
class CheckBoxDrawing : public ::testing::Test {
protected:
    CheckBoxDrawing() {
        pictures.unchecked = solidImage(15, 15, kNormal);
        pictures.checked = solidImage(15, 15, kActive);
        pictures.disabled = solidImage(15, 15, kSelect);
    }
    CheckBoxPictures pictures;
};

TEST_F(CheckBoxDrawing, ThePictureFollowsTickAndEnabledAndTheTextStartsBesideIt) {
    struct Case {
        const char* name;
        bool enabled, checked, visible;
        Bgra picture;
        bool text;
    };
    // The disabled picture hides the tick: checked or not, a disabled box draws the same one. Its
    // text is still drawn.
    const Case cases[] = {
        {"unchecked", true, false, true, kNormal, true},
        {"checked", true, true, true, kActive, true},
        {"disabled", false, false, true, kSelect, true},
        {"disabled and checked", false, true, true, kSelect, true},
        {"hidden", true, true, false, kBackdrop, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageRecord backBuffer = solidImage(40, 40, kBackdrop);
        ControlState box = control(ControlKind::CheckBox, {5, 5, 121, 15}, u"Power off\\nHDMI");
        box.windowEnabled = c.enabled;
        box.checked = c.checked;
        box.windowVisible = c.visible;
        FakeCanvas canvas;
        drawCheckBox(box, pictures, canvas, backBuffer);
        // The box is drawn from (5, 5), so (6, 6) is inside the picture and well left of the text
        // at 23.
        EXPECT_EQ(show(pixelAt(backBuffer, 6, 6)), show(c.picture));
        // 5 + 15 + 3 across; lines 12 + 1 apart.
        const std::vector<std::string> expected =
            c.text ? std::vector<std::string>{"textOut 23 5 #000000 \"Power off\"", "textOut 23 18 #000000 \"HDMI\""}
                   : std::vector<std::string>{};
        EXPECT_EQ(textOuts(canvas), expected);
    }
}

// The placeholder ###00 is replaced by five spaces, so the text after it keeps its place and the
// caller can write something into the gap. The returned spot is where that gap starts.
TEST_F(CheckBoxDrawing, ThePlaceholderIsBlankedAndItsLastPlaceReported) {
    struct Case {
        const char* name;
        std::u16string text;
        std::vector<std::string> drawn;
        std::optional<PlaceholderSpot> spot;
    };
    // Lines are 12 + 5 = 17 apart here, against 13 in the plain check box, so the second stands at
    // 22. "switch to " is 10 characters, which puts the spot at 23 + 60 = 83. In the second case
    // the first line's gap at 23 is dropped for the one after "to ", at 23 + 18 = 41, and the
    // second ###00 of a line stays visible.
    const Case cases[] = {
        {"on the second line", u"When unplugged,\\nswitch to ###00 mode",
         {"textOut 23 5 #000000 \"When unplugged,\"", "textOut 23 22 #000000 \"switch to       mode\""},
         PlaceholderSpot{23 + 10 * 6, 22}},
        {"only the first in a line; the last line wins", u"###00 ###00\\nto ###00",
         {"textOut 23 5 #000000 \"      ###00\"", "textOut 23 22 #000000 \"to      \""}, PlaceholderSpot{23 + 3 * 6, 22}},
        {"none", u"Remove AC-in, auto switch", {"textOut 23 5 #000000 \"Remove AC-in, auto switch\""}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageRecord backBuffer = solidImage(40, 40, kBackdrop);
        FakeCanvas canvas;
        const auto spot = drawCheckBoxWithPlaceholder(control(ControlKind::CheckBox, {5, 5, 203, 15}, c.text),
                                                      pictures, canvas, backBuffer);
        EXPECT_EQ(textOuts(canvas), c.drawn);
        // An empty optional means that no line had a placeholder, so there is no place to write
        // to.
        EXPECT_EQ(spot, c.spot);
    }
}

TEST(ImageStaticDrawing, DrawsTheAskedSlotOnlyWhenShown) {
    ImageStaticPictures pictures;
    // Only slots 0 and 3 get a picture. Asking for slot 5 or 10 must leave the backdrop alone.
    pictures.images[0] = solidImage(2, 2, kNormal);
    pictures.images[3] = solidImage(2, 2, kActive);
    struct Case {
        int slot;
        bool shown;
        int opacity;
        Bgra drawn;
    };
    // Opacity 128 leaves the picture's colour unchanged, so it is full strength; 100 mixes it with
    // the backdrop.
    for (const Case& c : {Case{0, true, 128, kNormal}, Case{3, true, 128, kActive}, Case{3, false, 128, kBackdrop},
                          Case{0, true, 100, drawnAt(kNormal, 100)}, Case{10, true, 128, kBackdrop},
                          Case{5, true, 128, kBackdrop}}) {
        ImageRecord backBuffer = solidImage(4, 4, kBackdrop);
        ControlState image = control(ControlKind::ImageStatic, {1, 1, 2, 2});
        image.shown = c.shown;
        drawImageStatic(image, pictures, c.slot, backBuffer, c.opacity);
        EXPECT_EQ(show(pixelAt(backBuffer, 1, 1)), show(c.drawn)) << "slot " << c.slot << " shown " << c.shown;
    }
}

TEST(StretchCopy, CopiesEveryByteUnblendedAndRepeatsWholePixels) {
    ImageRecord source;
    createImage32(2, 1, source);
    const Bgra left{10, 20, 30, 0}, right{40, 50, 60, 128};
    // A 32-bit pixel takes 4 bytes, so the second one starts at byte 4. The alphas 0 and 128 are
    // chosen because a blending routine would change the result for both.
    std::memcpy(&source.pixels[0], left.data(), 4);
    std::memcpy(&source.pixels[4], right.data(), 4);

    ImageRecord same = solidImage(4, 2, kBackdrop);
    // The destination is 2 x 1 like the source, so each pixel lands once, at x 1 and 2.
    stretchCopy(same, {1, 0, 2, 1}, source);
    EXPECT_EQ(show(pixelAt(same, 1, 0)), show(left)) << "alpha 0 still replaces: a copy, not a blend";
    EXPECT_EQ(show(pixelAt(same, 2, 0)), show(right));
    EXPECT_EQ(show(pixelAt(same, 0, 0)), show(kBackdrop));

    ImageRecord doubled = solidImage(6, 3, kBackdrop);
    // Two source pixels over 8 columns give 4 columns each: left covers -1 to 2 and right covers 3
    // to 6. Columns 0 to 5 are visible, so three of each remain. Scaling after the clipping would
    // pick from the wrong columns as soon as the two sides were cut unevenly.
    stretchCopy(doubled, {-1, 0, 8, 2}, source);  // clipped on the left and right
    const std::vector<Bgra> row{left, left, left, right, right, right};
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(show(pixelAt(doubled, x, 0)), show(row[x])) << x;
        EXPECT_EQ(show(pixelAt(doubled, x, 1)), show(row[x])) << x;
        // The target is 2 rows high, so the third row must stay untouched.
        EXPECT_EQ(show(pixelAt(doubled, x, 2)), show(kBackdrop)) << x;
    }
}

// Sets up a slider with a range of 0 to 16 and pictures in the sizes the thumb's place is worked
// out from: a track of 63 x 9 and thumbs of 13 x 19. Tests change the position and flags directly
// on the slider member.
class SliderDrawing : public ::testing::Test {
protected:
    SliderDrawing() {
        pictures.background = solidImage(63, 9, kSelect);
        pictures.thumb = solidImage(13, 19, kActive);
        pictures.disabledThumb = solidImage(13, 19, kNormal);
        slider = control(ControlKind::Slider, {0, 0, 77, 23});
        slider.rangeMin = 0;
        slider.rangeMax = 16;
    }
    SliderPictures pictures;
    ControlState slider;
};

TEST_F(SliderDrawing, TrackAndThumbByPositionAndEnabledState) {
    struct Case {
        const char* name;
        int pos;
        bool enabled, shown;
        int thumbLeft;
        Bgra thumb;
    };
    // The thumb's left runs from the track's left (6) over 63 - 13 = 50 pixels.
    const Case cases[] = {
        {"at the minimum", 0, true, true, 6, kActive},
        {"half way", 8, true, true, 31, kActive},
        {"at the maximum", 16, true, true, 56, kActive},
        {"disabled", 8, false, true, 31, kNormal},
        {"beyond the range is clamped", 99, true, true, 56, kActive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written straight into the state, so 99 reaches the drawing code without a clamp on the
        // way. Position 8 gives 6 + 8 * 50 / 16 = 31, and 99 must count as 16, which gives 56.
        slider.pos = c.pos;
        slider.windowEnabled = c.enabled;
        EXPECT_EQ(sliderThumbRect(slider, pictures), (ControlRect{c.thumbLeft, 3, 13, 19}));
        ImageRecord backBuffer = solidImage(80, 24, kBackdrop);
        drawSlider(slider, pictures, backBuffer);
        EXPECT_EQ(show(pixelAt(backBuffer, c.thumbLeft, 3)), show(c.thumb));
        // At the minimum the thumb covers x 6 to 18, so the track is looked at from 20; in the
        // other cases the thumb is far enough right for the track's first column to be free.
        const int besideThumb = c.thumbLeft > 6 ? 6 : 20;
        EXPECT_EQ(show(pixelAt(backBuffer, besideThumb, 10)), show(kSelect)) << "the track beside the thumb";
        EXPECT_EQ(show(pixelAt(backBuffer, 5, 10)), show(kBackdrop)) << "left of the track";
        // The way back from a thumb's left edge to a position must agree with the way there, or a
        // drag that did not move would change the value. For 99 it gives the clamped 16.
        EXPECT_EQ(sliderPosForThumbLeft(slider, pictures, c.thumbLeft), std::min(c.pos, 16));
    }
    slider.shown = false;
    ImageRecord backBuffer = solidImage(80, 24, kBackdrop);
    drawSlider(slider, pictures, backBuffer);
    EXPECT_EQ(show(pixelAt(backBuffer, 31, 10)), show(kBackdrop)) << "a slider whose flag is clear draws nothing";
}

// The loaders give 24-bit records for 24-bit files: the track and thumbs drawn
// from such files are copied as they are, opaque, as the 32-bit ones are.
TEST_F(SliderDrawing, TwentyFourBitTrackAndThumbsFromFiles) {
    // Has to come before the files are written, since the names below are relative and belong in
    // this folder.
    test::TempFolder dir{"slider24", test::TempFolder::Enter::Yes};
    // One-pixel 24-bit BMPs (blue, green, red, padded to 4 bytes): stretched
    // onto the track and the thumb.
    test::writeFile("track.bmp", test::writeBmp({1, 1, 24, 0, {0x10, 0x20, 0x30, 0}}));
    test::writeFile("thumb.bmp", test::writeBmp({1, 1, 24, 0, {0x40, 0x50, 0x60, 0}}));
    test::writeFile("thumb2.bmp", test::writeBmp({1, 1, 24, 0, {0x70, 0x80, 0x90, 0}}));
    // Each load replaces the fixture's 32-bit picture; a result other than 1 ends the test,
    // because the colours below would then be the wrong ones.
    ASSERT_EQ(loadBmpFile(u"track.bmp", pictures.background), 1);
    ASSERT_EQ(loadBmpFile(u"thumb.bmp", pictures.thumb), 1);
    ASSERT_EQ(loadBmpFile(u"thumb2.bmp", pictures.disabledThumb), 1);
    // Makes sure that the 24-bit path is the one under test, and that the loader has not widened
    // the record to 32 bits.
    ASSERT_EQ(pictures.background.bitsPerPixel, 24);

    // The files have no alpha, so the drawn pixels are expected with 0xFF, fully opaque.
    const Bgra track{0x10, 0x20, 0x30, 0xFF}, thumb{0x40, 0x50, 0x60, 0xFF}, disabled{0x70, 0x80, 0x90, 0xFF};
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        slider.pos = 16;
        slider.windowEnabled = enabled;
        ImageRecord backBuffer = solidImage(80, 24, kBackdrop);
        drawSlider(slider, pictures, backBuffer);
        // The track runs from (6, 8) over 63 x 9; a 1-pixel thumb stands at the
        // track's right end, so the track shows from its left.
        EXPECT_EQ(show(pixelAt(backBuffer, 6, 8)), show(track));
        // The track's last pixel: 6 + 63 - 1 = 68 across and 8 + 9 - 1 = 16 down. The single
        // source pixel must reach this far.
        EXPECT_EQ(show(pixelAt(backBuffer, 68, 16)), show(track));
        EXPECT_EQ(show(pixelAt(backBuffer, 5, 8)), show(kBackdrop));
        // Asked from the code because the thumb's place depends on the loaded picture, now one
        // pixel wide and not 13.
        const ControlRect at = sliderThumbRect(slider, pictures);
        EXPECT_EQ(show(pixelAt(backBuffer, at.x, at.y)), show(enabled ? thumb : disabled));
    }
}

// Copying into a 24-bit record drops the alpha and keeps the colour.
TEST(StretchCopy, IntoATwentyFourBitRecord) {
    ImageRecord source = solidImage(1, 1, {1, 2, 3, 4});
    ImageRecord destination;
    ASSERT_TRUE(createImage24(3, 1, destination));
    stretchCopy(destination, {1, 0, 2, 1}, source);
    // The first pixel lies left of the target and stays 0 as created. The other two each take 1,
    // 2, 3 from the source without its alpha of 4.
    const std::vector<std::uint8_t> want{0, 0, 0, 1, 2, 3, 1, 2, 3};
    // Three pixels of 3 bytes make 9; whatever follows them in the row is left out of the
    // comparison.
    EXPECT_EQ(std::vector<std::uint8_t>(destination.pixels.begin(), destination.pixels.begin() + 9), want);
}

}  // namespace
}  // namespace nelvo
