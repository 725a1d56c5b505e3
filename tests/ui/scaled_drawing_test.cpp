// The window on a HiDPI screen: pictures remade at the screen's ratio (their
// twins), drawn at device pixels from the layout's logical positions, and the
// off-screen picture made anew when the ratio changes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/global_state.h"
#include "support/fake_canvas.h"
#include "support/image_files.h"
#include "support/picture_fixtures.h"
#include "support/temp_folder.h"
#include "ui/control_ids.h"
#include "ui/focus_ring_drawing.h"
#include "ui/image/blend_image.h"
#include "ui/image/resample.h"
#include "ui/main_window_surface.h"
#include "ui/scaled_drawing.h"
#include "ui/ui_state.h"
#include "ui/window_pictures.h"
#include "ui_fixture.h"

namespace nelvo {
namespace {

using test::Bgra;
using test::pixelAt;
using test::show;
using test::solidImage;

// A 32-bit picture from its pixels, row by row.
ImageRecord pixelPicture(int width, int height, const std::vector<Bgra>& pixels) {
    ImageRecord image;
    createImage32(width, height, image);
    for (std::size_t i = 0; i < pixels.size(); ++i) std::memcpy(&image.pixels[i * 4], pixels[i].data(), 4);
    return image;
}

std::vector<Bgra> pixelList(const ImageRecord& image) {
    std::vector<Bgra> out;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) out.push_back(pixelAt(image, x, y));
    return out;
}

TEST(ResampleByArea, EachPixelIsTheAverageOfWhatItCoversWithColourWeighedByAlpha) {
    constexpr Bgra red{0, 0, 200, 255}, blue{200, 0, 0, 255}, clear{255, 255, 255, 0}, grey{100, 100, 100, 255};
    struct Case {
        const char* name;
        ImageRecord source;
        int width, height;
        std::vector<Bgra> want;
    };
    std::vector<Case> cases;
    cases.push_back({"its own size: an exact copy", pixelPicture(2, 1, {red, {1, 2, 3, 4}}), 2, 1, {red, {1, 2, 3, 4}}});
    cases.push_back({"halved: each pixel the mean of a 2 x 2 block",
                     pixelPicture(4, 2, {red, red, red, blue, red, red, grey, grey}), 2, 1,
                     {red, {100, 50, 100, 255}}});
    // A transparent pixel's own colour (white) does not pale the red.
    cases.push_back({"beside a transparent pixel: red at half cover", pixelPicture(2, 1, {red, clear}), 1, 1,
                     {{0, 0, 200, 128}}});
    // Two thirds down: the middle pixel is shared half and half.
    cases.push_back({"a ratio of 1.5", pixelPicture(3, 1, {red, grey, blue}), 2, 1,
                     {{33, 33, 167, 255}, {167, 33, 33, 255}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageRecord out;
        ASSERT_TRUE(resampleByArea(c.source, c.width, c.height, out));
        EXPECT_EQ(out.bitsPerPixel, 32);
        const std::vector<Bgra> got = pixelList(out);
        ASSERT_EQ(got.size(), c.want.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(show(got[i]), show(c.want[i])) << "pixel " << i;
    }
}

TEST(ResampleByArea, TwentyFourBitStaysTwentyFourBitAndEmptyIsRefused) {
    ImageRecord source;
    createImage24(2, 2, source);
    // Rows of 8 bytes (6 of pixels, 2 of padding).
    const std::uint8_t rows[] = {10, 20, 30, 50, 60, 70, 0, 0, 30, 40, 50, 70, 80, 90, 0, 0};
    std::memcpy(source.pixels.data(), rows, sizeof rows);
    ImageRecord out;
    ASSERT_TRUE(resampleByArea(source, 1, 1, out));
    EXPECT_EQ(out.bitsPerPixel, 24);
    EXPECT_EQ((std::vector<int>{out.pixels[0], out.pixels[1], out.pixels[2]}), (std::vector<int>{40, 50, 60}));
    ImageRecord empty;
    EXPECT_FALSE(resampleByArea(empty, 1, 1, out));
    EXPECT_TRUE(out.pixels.empty());
}

TEST(ScaledDrawing, LogicalRectanglesBecomeDevicePixelsWithTouchingEdgesKept) {
    struct Case {
        double scale;
        ControlRect logical, device;
    };
    const Case cases[] = {
        {1.0, {3, 4, 5, 6}, {3, 4, 5, 6}},
        {2.0, {3, 4, 5, 6}, {6, 8, 10, 12}},
        // 1.25: 5 -> 6.25 -> 6, 10 -> 12.5 -> 13 (halves away from zero).
        {1.25, {0, 0, 5, 5}, {0, 0, 6, 6}},
        {1.25, {5, 5, 5, 5}, {6, 6, 7, 7}},
        {1.5, {1, 1, 1, 1}, {2, 2, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(deviceRect(c.logical, c.scale), c.device);
    }
}

// A 2 x 2 red picture whose twin at 2 is a 4 x 4 green one: which colour
// lands shows which picture was drawn, and where.
TEST(ScaledDrawing, APictureIsDrawnFromItsTwinAtDevicePixels) {
    constexpr Bgra red{0, 0, 255, 255}, green{0, 255, 0, 255};
    ImageRecord sprite = solidImage(2, 2, red);
    sprite.atScale = std::make_unique<ImageRecord>(solidImage(4, 4, green));
    sprite.atScale->scale = 2.0;

    ImageRecord target = solidImage(20, 20, test::kBackdrop);
    target.scale = 2.0;
    drawPicture(target, sprite, 3, 4, 128);
    EXPECT_EQ(show(pixelAt(target, 6, 8)), show(green));
    EXPECT_EQ(show(pixelAt(target, 9, 11)), show(green));
    EXPECT_EQ(show(pixelAt(target, 5, 8)), show(test::kBackdrop));
    EXPECT_EQ(show(pixelAt(target, 10, 11)), show(test::kBackdrop));
    EXPECT_EQ(show(pixelAt(target, 9, 12)), show(test::kBackdrop));

    // copyPicture stretches the twin onto the rectangle's device pixels.
    copyPicture(target, {0, 0, 1, 3}, sprite);
    EXPECT_EQ(show(pixelAt(target, 1, 5)), show(green));
    EXPECT_EQ(show(pixelAt(target, 2, 5)), show(test::kBackdrop));
    EXPECT_EQ(show(pixelAt(target, 1, 6)), show(test::kBackdrop));

    // At 1 the picture itself, as blendImage draws it.
    ImageRecord plain = solidImage(20, 20, test::kBackdrop);
    ImageRecord expected = solidImage(20, 20, test::kBackdrop);
    drawPicture(plain, sprite, 3, 4, 100);
    blendImage(expected, sprite, 3, 4, 100);
    EXPECT_EQ(plain.pixels, expected.pixels);

    // No twin at the target's scale: nothing, rather than a blurred guess.
    ImageRecord other = solidImage(20, 20, test::kBackdrop);
    other.scale = 1.5;
    const std::vector<std::uint8_t> before = other.pixels;
    drawPicture(other, sprite, 3, 4, 128);
    copyPicture(other, {0, 0, 4, 4}, sprite);
    EXPECT_EQ(other.pixels, before);
}

TEST(FocusRingDrawing, GapAndWidthGrowWithTheScale) {
    constexpr Bgra accent{0xE4, 0x84, 0x35, 0xFF};
    struct Case {
        double scale;
        // Along the row through the control's middle: the ring's pixels left of it.
        int firstRing, firstGap;
    };
    // Control at logical x = 10: at 1 the ring is x 7-8, the gap 9; at 2 the
    // control starts at 20, the ring is 14-17, the gap 18-19.
    for (const Case& c : {Case{1.0, 7, 9}, Case{2.0, 14, 18}}) {
        SCOPED_TRACE(c.scale);
        ImageRecord target = solidImage(80, 80, test::kBackdrop);
        target.scale = c.scale;
        drawFocusRing({10, 10, 10, 10}, target);
        const int y = static_cast<int>(15 * c.scale);
        EXPECT_EQ(show(pixelAt(target, c.firstRing - 1, y)), show(test::kBackdrop));
        for (int x = c.firstRing; x < c.firstGap; ++x) EXPECT_EQ(show(pixelAt(target, x, y)), show(accent)) << x;
        EXPECT_EQ(show(pixelAt(target, c.firstGap, y)), show(test::kBackdrop));
    }
}

// The program folder is the current directory, with pictures written by the test.
class WindowPicturesAtScale : public ::testing::Test {
protected:
    WindowPicturesAtScale() { std::filesystem::create_directories("img"); }
    // A 32-bit top-down BMP of `width` x `height`, each pixel (x, y, 7, 255).
    static void writeCoordinates(const std::string& file, int width, int height) {
        test::Bytes data;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) data.insert(data.end(), {static_cast<std::uint8_t>(x),
                                                                     static_cast<std::uint8_t>(y), 7, 255});
        test::writeFile(file, test::writeBmp({width, -height, 32, 0, data}));
    }
    static std::string logText() {
        std::ifstream in("tamber.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static const ImageRecord& rowIcon(const WindowPictures& p, int id) { return p.imageStatic(id)->images[0]; }

    test::TempFolder dir_{"scaled-pictures", test::TempFolder::Enter::Yes};
};

TEST_F(WindowPicturesAtScale, TwinsComeFromTheDoubleSizeFileOrAreEnlargedPixelByPixel) {
    writeCoordinates("img/CPU.bmp", 2, 2);
    writeCoordinates("img/CPU@2x.bmp", 4, 4);        // drawn at twice the size
    writeCoordinates("img/Disk.bmp", 2, 2);          // no twin file
    writeCoordinates("img/Sleep.bmp", 2, 2);
    writeCoordinates("img/Sleep@2x.bmp", 3, 3);      // not twice the size
    WindowPictures p;
    loadWindowPictures(p);
    scaleWindowPictures(p, 2.0);
    EXPECT_EQ(p.scale, 2.0);

    const ImageRecord* cpu = rowIcon(p, 1055).atScale.get();
    ASSERT_TRUE(cpu);
    EXPECT_EQ(cpu->scale, 2.0);
    EXPECT_EQ((std::vector{cpu->width, cpu->height}), (std::vector{4, 4}));
    EXPECT_EQ(show(pixelAt(*cpu, 3, 1)), show({3, 1, 7, 255})) << "the file's own pixels";
    EXPECT_EQ(rowIcon(p, 1055).width, 2) << "the layout keeps the 1x size";

    for (int id : {1057, 1058}) {
        SCOPED_TRACE(id);
        const ImageRecord* twin = rowIcon(p, id).atScale.get();
        ASSERT_TRUE(twin);
        EXPECT_EQ((std::vector{twin->width, twin->height}), (std::vector{4, 4}));
        // Whole pixels repeated: (1, 0) of the picture covers 2..3 x 0..1.
        for (auto [x, y] : {std::pair{2, 0}, {3, 1}}) EXPECT_EQ(show(pixelAt(*twin, x, y)), show({1, 0, 7, 255}));
    }
    const std::string log = logText();
    EXPECT_NE(log.find("Picture img\\Disk@2x.bmp: it is missing; img\\Disk.bmp is drawn enlarged pixel by pixel"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Picture img\\Sleep@2x.bmp: 3x3 is not twice img\\Sleep.bmp (2x2)"), std::string::npos) << log;

    // The missing background is a plain one, at the ratio as well.
    ASSERT_TRUE(p.background.atScale);
    EXPECT_EQ((std::vector{p.background.atScale->width, p.background.atScale->height}),
              (std::vector{2 * kPlainBackgroundWidth, 2 * kPlainBackgroundHeight}));

    // Between 1 and 2 the twin is the @2x picture made smaller: 4 x 4 to 3 x 3.
    scaleWindowPictures(p, 1.5);
    cpu = rowIcon(p, 1055).atScale.get();
    ASSERT_TRUE(cpu);
    EXPECT_EQ((std::vector{cpu->width, cpu->height, static_cast<int>(cpu->scale * 2)}), (std::vector{3, 3, 3}));
    EXPECT_EQ(show(pixelAt(*cpu, 0, 0)), show({0, 0, 7, 255}));
    // The corner covers a whole pixel of the 4 x 4 and a third of the next:
    // (3 x 0.75 + 2 x 0.25) = 2.75 across and down.
    EXPECT_EQ(show(pixelAt(*cpu, 2, 2)), show({3, 3, 7, 255}));

    // At 1 (and below it) there are no twins.
    for (double ratio : {1.0, 0.5}) {
        scaleWindowPictures(p, ratio);
        EXPECT_EQ(p.scale, 1.0);
        EXPECT_FALSE(rowIcon(p, 1055).atScale);
        EXPECT_FALSE(p.background.atScale);
    }
}

// The off-screen picture follows the host's ratio; the window keeps its size.
class WindowSurfaceAtScale : public test::UiFixture {
protected:
    WindowSurfaceAtScale() {
        windowPictures().background = solidImage(781, 484, test::kBackdrop);
        scaledPlatform_.window = &window;
        scaledPlatform_.canvas = &canvas;
        setPlatform(&scaledPlatform_);
        globalState.windowShown = 1;
    }
    const ImageRecord& backBuffer() { return uiState().surface.backBuffer; }

    test::FakeCanvas canvas;
    Platform scaledPlatform_;
    test::TempFolder dir_{"scaled-surface", test::TempFolder::Enter::Yes};
};

TEST_F(WindowSurfaceAtScale, TheBackBufferHasTheRatioAndARatioChangeRepaintsAtTheNewOne) {
    window.ratio = 2.0;
    createBackBuffer();
    EXPECT_EQ((std::vector{backBuffer().width, backBuffer().height}), (std::vector{1562, 968}));
    EXPECT_EQ(backBuffer().scale, 2.0);
    EXPECT_EQ(window.lines().back(), "resize 781 484") << "the window's size stays logical";

    struct Step {
        double ratio;
        int width, height;
        bool repaint;
        const char* begin;
    };
    // 781 x 1.25 = 976.25, 781 x 1.5 = 1171.5: rounded, as Qt sizes the window.
    for (const Step& step : {Step{1.25, 976, 605, true, "begin 976 605 at 1.25"},
                             Step{1.25, 976, 605, false, "begin 976 605 at 1.25"},
                             Step{1.0, 781, 484, true, "begin 781 484"},
                             Step{1.5, 1172, 726, true, "begin 1172 726 at 1.5"}}) {
        SCOPED_TRACE(step.ratio);
        window.ratio = step.ratio;
        const int paintsAsked = window.postedCount(WM_PAINT);
        onDevicePixelRatioChanged();
        EXPECT_EQ((std::vector{backBuffer().width, backBuffer().height}), (std::vector{step.width, step.height}));
        EXPECT_EQ(backBuffer().scale, step.ratio);
        EXPECT_EQ(window.postedCount(WM_PAINT) - paintsAsked, step.repaint ? 1 : 0);
        onPaintMessage();
        EXPECT_EQ(window.presentedWidth, step.width);
        EXPECT_EQ(window.presentedScale, step.ratio);
        std::vector<std::string> begins;
        for (const std::string& line : canvas.calls.lines())
            if (line.rfind("begin", 0) == 0) begins.push_back(line);
        ASSERT_FALSE(begins.empty());
        EXPECT_EQ(begins.back(), step.begin) << "the text at the ratio";
    }
}

}  // namespace
}  // namespace nelvo
