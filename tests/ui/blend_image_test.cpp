/*
 * Tests the blending of one 32-bit picture onto another, on the scalar, SSE2 and AVX2 paths.
 * Hand-worked pixels and a clipping check run on all three paths and fix what the right result is.
 * The vector paths are then compared byte for byte with the scalar one, first over a full table of
 * values and then on random pictures at many positions. The last tests go through blendImage, the
 * entry that takes no path. The helpers build the pictures, and each blend gets a new destination
 * because blending changes it in place.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <cstring>
#include <random>
#include <string>
#include <utility>

#include "support/picture_fixtures.h"
#include "ui/image/blend_image.h"

namespace nelvo {
namespace {

using test::Bgra;
using test::pixelAt;
using test::show;

// The result becomes part of the test names, so each path needs its own text made of letters and
// digits. A new path needs a case here before it is added to a suite.
std::string pathName(BlendPath path) {
    switch (path) {
        case BlendPath::Scalar: return "Scalar";
        case BlendPath::Sse2: return "Sse2";
        case BlendPath::Avx2: return "Avx2";
    }
    return "?";
}

ImageRecord filledImage(int32_t width, int32_t height, Bgra pixel) {
    ImageRecord image;
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and so do not
    // compile in a function that returns one.
    EXPECT_TRUE(createImage32(width, height, image));
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) std::memcpy(&image.pixels[i], pixel.data(), 4);
    return image;
}

// Pictures whose alpha comes in runs of clear, opaque and in-between pixels,
// so blocks of every mix reach the fast and the general paths.
ImageRecord randomImage(std::mt19937& random, int32_t width, int32_t height) {
    ImageRecord image;
    EXPECT_TRUE(createImage32(width, height, image));
    // The distribution is over int because the standard does not allow one over uint8_t; results
    // are cast when stored.
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> runLength(1, 12);
    std::uniform_int_distribution<int> runKind(0, 2);
    int left = 0;
    int kind = 0;
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        // The pixel that draws a new length is itself part of the run, so a draw of 3 gives 4
        // pixels and runs are 2 to 13 long. Starting left at 0 makes the first pixel draw. Two
        // runs in a row may be of the same kind and join into a longer one.
        if (left-- == 0) {
            left = runLength(random);
            kind = runKind(random);
        }
        // Clear pixels get random colours too, so a path that let the colour of a clear pixel
        // through would show a difference.
        for (int c = 0; c < 3; ++c) image.pixels[i + c] = static_cast<std::uint8_t>(byte(random));
        image.pixels[i + 3] = static_cast<std::uint8_t>(kind == 0 ? 0 : kind == 1 ? 255 : byte(random));
    }
    return image;
}

// Carries over the size and the pixels; the offsets and the clip stay as createImage32 leaves
// them.
ImageRecord copyOf(const ImageRecord& image) {
    ImageRecord copy;
    EXPECT_TRUE(createImage32(image.width, image.height, copy));
    copy.pixels = image.pixels;
    return copy;
}

class BlendEveryPathTest : public ::testing::TestWithParam<BlendPath> {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, which matters because a path's
        // instructions would crash a processor that lacks them.
        if (!blendPathAvailable(GetParam())) GTEST_SKIP() << "this processor lacks " << pathName(GetParam());
    }
};

// Worked by hand from the rule, one row of 9 pixels so the vector loops run
// both a whole block and a tail.
TEST_P(BlendEveryPathTest, PixelsFollowTheRule) {
    struct Case {
        const char* name;
        Bgra source;
        Bgra destination;
        int32_t opacity;
        Bgra result;
    };
    // Opacity 128 is full strength. Alpha is blended like the colours: alpha 254 over 0 gives 252,
    // not 254. The destination fades by the source's alpha whatever the opacity, so at opacity 0 a
    // source of alpha 200 still takes 200 down to 43. The last two rows pin the clamping: 1000
    // acts as 255, and -5 acts as 0, where an opaque source leaves nothing.
    const Case cases[] = {
        {"opaque at full strength: the source", {10, 200, 30, 255}, {99, 99, 99, 99}, 128, {10, 200, 30, 255}},
        {"clear: the destination", {10, 200, 30, 0}, {1, 2, 3, 4}, 128, {1, 2, 3, 4}},
        {"clear at another opacity", {10, 200, 30, 0}, {1, 2, 3, 4}, 77, {1, 2, 3, 4}},
        {"alpha 254 is not opaque", {10, 250, 0, 254}, {250, 10, 0, 0}, 128, {10, 248, 0, 252}},
        {"alpha 1", {255, 255, 255, 1}, {0, 0, 0, 0}, 128, {1, 1, 1, 0}},
        {"opacity 100 darkens", {200, 200, 200, 100}, {80, 80, 80, 80}, 100, {108, 108, 108, 78}},
        {"opacity above 128 brightens up to 255", {200, 100, 0, 200}, {200, 200, 200, 200}, 200, {255, 164, 43, 255}},
        {"opacity 0 keeps what alpha leaves", {200, 100, 0, 200}, {200, 200, 200, 200}, 0, {43, 43, 43, 43}},
        {"opacity over 255 counts as 255", {100, 0, 0, 255}, {0, 0, 0, 0}, 1000, {199, 0, 0, 255}},
        {"negative opacity counts as 0", {100, 0, 0, 255}, {50, 50, 50, 50}, -5, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ImageRecord destination = filledImage(9, 1, c.destination);
        const ImageRecord source = filledImage(9, 1, c.source);
        blendImageWith(GetParam(), destination, source, 0, 0, c.opacity);
        for (int32_t x = 0; x < 9; ++x) EXPECT_EQ(show(pixelAt(destination, x, 0)), show(c.result)) << c.name << ", pixel " << x;
    }
}

// An opaque source at full strength is a copy, so where it lands shows
// without the rule: every position in and around the destination, and
// within a clip of the destination (a repaint of part of the window) only
// inside the clip.
TEST_P(BlendEveryPathTest, ClippingDrawsExactlyTheOverlap) {
    constexpr int32_t kDestWidth = 13, kDestHeight = 7, kSourceWidth = 5, kSourceHeight = 4;
    ImageRecord source;
    ASSERT_TRUE(createImage32(kSourceWidth, kSourceHeight, source));
    // Each source pixel stores its own column and row in its first two bytes, so a picture drawn
    // one pixel off is caught, not just one of the wrong extent.
    for (int32_t y = 0; y < kSourceHeight; ++y)
        for (int32_t x = 0; x < kSourceWidth; ++x)
            std::memcpy(&source.pixels[(y * kSourceWidth + x) * 4], Bgra{std::uint8_t(x), std::uint8_t(y), 7, 255}.data(), 4);
    const Bgra background{200, 200, 200, 200};
    // Read as left, top, right, bottom, these are no clip, one inside the destination, one
    // reaching past its top left corner, and one that starts and ends at column 5 and so lets
    // nothing through.
    const std::optional<PixelBounds> clips[] = {std::nullopt, PixelBounds{2, 1, 9, 5}, PixelBounds{-2, -3, 4, 3},
                                                PixelBounds{5, 2, 5, 6}};
    for (const std::optional<PixelBounds>& clip : clips) {
        for (const auto& [offsetX, offsetY] : {std::pair{0, 0}, std::pair{-3, 2}}) {
            source.offsetX = offsetX;
            source.offsetY = offsetY;
            // The margin of 3 allows for the offsets. At x = 16 with offset -3 the source starts
            // at column 13, just past the right edge, so positions fully outside are tested with
            // either offset.
            for (int32_t y = -kSourceHeight - 3; y <= kDestHeight + 3; ++y) {
                for (int32_t x = -kSourceWidth - 3; x <= kDestWidth + 3; ++x) {
                    ImageRecord destination = filledImage(kDestWidth, kDestHeight, background);
                    destination.clip = clip;
                    blendImageWith(GetParam(), destination, source, x, y, 128);
                    for (int32_t dy = 0; dy < kDestHeight; ++dy) {
                        for (int32_t dx = 0; dx < kDestWidth; ++dx) {
                            // Maps a destination pixel back to the source: with x = 4 and offset
                            // -3, the picture starts at column 1, so destination column 2 shows
                            // source column 1. Right and bottom of the clip are exclusive.
                            const int32_t sx = dx - x - offsetX, sy = dy - y - offsetY;
                            const bool inClip = !clip || (dx >= clip->left && dx < clip->right && dy >= clip->top &&
                                                          dy < clip->bottom);
                            const bool covered =
                                inClip && sx >= 0 && sx < kSourceWidth && sy >= 0 && sy < kSourceHeight;
                            const Bgra want = covered ? Bgra{std::uint8_t(sx), std::uint8_t(sy), 7, 255} : background;
                            ASSERT_EQ(show(pixelAt(destination, dx, dy)), show(want))
                                << "clip " << (clip ? std::to_string(clip->left) + "," + std::to_string(clip->top) : "none")
                                << ", source at " << x << "," << y << " offset " << offsetX << "," << offsetY << ", pixel "
                                << dx << "," << dy;
                        }
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, BlendEveryPathTest,
                         ::testing::Values(BlendPath::Scalar, BlendPath::Sse2, BlendPath::Avx2),
                         [](const auto& info) { return pathName(info.param); });

// The vector paths against the scalar rule.
using BlendVectorPathTest = BlendEveryPathTest;

// BlendVectorPathTest is another name for the same fixture. googletest groups tests by the name
// written here, which lets this group run without the scalar path while keeping the skip in SetUp.
TEST_P(BlendVectorPathTest, EqualsTheScalarRuleForEveryChannelValueAlphaAndDestination) {
    // Source column = channel value, row = alpha; green and red run the other
    // way so they meet other destination bytes in the same pass.
    ImageRecord source;
    ASSERT_TRUE(createImage32(256, 256, source));
    for (int alpha = 0; alpha < 256; ++alpha) {
        for (int value = 0; value < 256; ++value) {
            // Subtracting from 255 and XOR with a constant both map the 256 values one to one, so
            // in each row all three colour channels take every value. With the loop over d below,
            // each colour channel meets every mix of value, alpha and destination byte at the
            // listed opacities.
            std::uint8_t* p = &source.pixels[(alpha * 256 + value) * 4];
            p[0] = static_cast<std::uint8_t>(value);
            p[1] = static_cast<std::uint8_t>(255 - value);
            p[2] = static_cast<std::uint8_t>(value ^ 0x5A);
            p[3] = static_cast<std::uint8_t>(alpha);
        }
    }
    for (const int32_t opacity : {0, 1, 64, 100, 127, 128, 200, 255}) {
        for (int d = 0; d < 256; ++d) {
            const std::uint8_t dc = static_cast<std::uint8_t>(d);
            ImageRecord expected = filledImage(256, 256, {dc, dc, dc, dc});
            ImageRecord actual = filledImage(256, 256, {dc, dc, dc, dc});
            blendImageWith(BlendPath::Scalar, expected, source, 0, 0, opacity);
            blendImageWith(GetParam(), actual, source, 0, 0, opacity);
            // Whole pictures are compared first, and the byte by byte search runs just to name the
            // first difference.
            if (actual.pixels == expected.pixels) continue;
            for (std::size_t i = 0; i < actual.pixels.size(); ++i) {
                // A row is 256 pixels of 4 bytes, so i / 1024 is the row and thus the alpha: byte
                // 2053 is in row 2, channel 1.
                ASSERT_EQ(int(actual.pixels[i]), int(expected.pixels[i]))
                    << "opacity " << opacity << ", destination " << d << ", source alpha " << i / 1024
                    << ", source byte " << int(source.pixels[i]) << " (channel " << i % 4 << ")";
            }
        }
    }
}

TEST_P(BlendVectorPathTest, EqualsTheScalarRuleOnRandomPicturesAtEveryPlaceAndAlignment) {
    // The fixed seed makes a failure repeat with the same pictures on the next run.
    std::mt19937 random(20240610);
    constexpr int32_t kDestWidth = 37, kDestHeight = 11;
    const ImageRecord background = randomImage(random, kDestWidth, kDestHeight);
    // The widths lie around multiples of 8 pixels, the 32 bytes of one AVX2 register, to vary the
    // tail that is left over. 45 is wider than the destination, so at x = -4 it is cut on both
    // sides at once.
    for (const int32_t width : {1, 3, 7, 8, 9, 15, 17, 31, 45}) {
        const ImageRecord source = randomImage(random, width, 5);
        // Full strength, darkening and brightening, in that order.
        for (const int32_t opacity : {128, 100, 255}) {
            for (int32_t y = -6; y <= kDestHeight; y += 3) {
                // Steps of one pixel move the start of the drawn part through the possible block
                // positions, from wholly left of the destination to wholly right of it.
                for (int32_t x = -width - 1; x <= kDestWidth + 1; ++x) {
                    ImageRecord expected = copyOf(background);
                    ImageRecord actual = copyOf(background);
                    blendImageWith(BlendPath::Scalar, expected, source, x, y, opacity);
                    blendImageWith(GetParam(), actual, source, x, y, opacity);
                    ASSERT_EQ(actual.pixels, expected.pixels)
                        << "width " << width << " at " << x << "," << y << ", opacity " << opacity;
                }
            }
        }
    }
}

// Scalar is left out because it is the reference these tests compare against.
INSTANTIATE_TEST_SUITE_P(Paths, BlendVectorPathTest, ::testing::Values(BlendPath::Sse2, BlendPath::Avx2),
                         [](const auto& info) { return pathName(info.param); });

TEST(BlendImageTest, AFourByFourSourceAtMinusTwoDrawsItsRightHalfIntoTheFirstColumns) {
    ImageRecord destination = filledImage(10, 4, {0, 0, 0, 0});
    ImageRecord source;
    ASSERT_TRUE(createImage32(4, 4, source));
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            std::memcpy(&source.pixels[(y * 4 + x) * 4], Bgra{std::uint8_t(10 * x), std::uint8_t(y), 0, 255}.data(), 4);
    // Source columns 0 and 1 fall outside on the left. Column 2, whose first byte is 20, lands in
    // column 0, and column 3 with 30 lands in column 1.
    blendImage(destination, source, -2, 0, 128);
    for (int32_t y = 0; y < 4; ++y) {
        EXPECT_EQ(show(pixelAt(destination, 0, y)), show({20, std::uint8_t(y), 0, 255}));
        EXPECT_EQ(show(pixelAt(destination, 1, y)), show({30, std::uint8_t(y), 0, 255}));
        for (int32_t x = 2; x < 10; ++x) EXPECT_EQ(show(pixelAt(destination, x, y)), show({0, 0, 0, 0}));
    }
}

TEST(BlendImageTest, OnlyThirtyTwoBitPicturesWithPixelsAreDrawn) {
    const ImageRecord opaque = filledImage(4, 4, {1, 2, 3, 255});
    ImageRecord twentyFour;
    ASSERT_TRUE(createImage24(4, 4, twentyFour));
    ImageRecord claimsMore = filledImage(2, 2, {1, 2, 3, 255});
    // The record now claims 64 x 64 pixels, 16384 bytes, but holds 16. Drawing has to compare the
    // size with the buffer, or it would read past the end.
    claimsMore.width = claimsMore.height = 64;
    const ImageRecord empty;

    ImageRecord destination = filledImage(4, 4, {9, 9, 9, 9});
    const std::vector<std::uint8_t> before = destination.pixels;
    blendImage(destination, twentyFour, 0, 0, 128);
    blendImage(destination, empty, 0, 0, 128);
    blendImage(destination, claimsMore, 0, 0, 128);
    EXPECT_EQ(destination.pixels, before);

    // The 24-bit picture is now the destination, and its bytes must stay at the zeros it was
    // created with.
    blendImage(twentyFour, opaque, 0, 0, 128);
    EXPECT_EQ(twentyFour.pixels, std::vector<std::uint8_t>(twentyFour.pixels.size(), 0));
}

TEST(BlendImageTest, BlendImageTakesTheFastestPath) {
    std::mt19937 random(7);
    const ImageRecord source = randomImage(random, 21, 9);
    ImageRecord expected = randomImage(random, 30, 12);
    ImageRecord actual = copyOf(expected);
    // expected starts as the background and becomes the reference result, so actual has to be
    // copied from it before this call.
    blendImageWith(fastestBlendPath(), expected, source, 3, 2, 128);
    blendImage(actual, source, 3, 2, 128);
    EXPECT_EQ(actual.pixels, expected.pixels);
    // The choice is pinned just where AVX2 is available; on other processors the test accepts
    // whichever path fastestBlendPath() names.
    if (blendPathAvailable(BlendPath::Avx2)) {
        EXPECT_EQ(fastestBlendPath(), BlendPath::Avx2);
    }
}

}  // namespace
}  // namespace nelvo
