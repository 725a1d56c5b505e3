/*
 * Checks the size arithmetic and the life cycle of a picture record: padded rows, creation at 24
 * and 32 bits, refusal of impossible sizes, and moving or releasing the pixels. After a refusal, a
 * move or a release, the record must have depth 0 and no pixels.
 */
#include <gtest/gtest.h>

#include <utility>

#include "ui/image_record.h"

namespace nelvo {
namespace {

TEST(ImageRecordTest, RowsArePaddedToFourBytes) {
    struct Case {
        int32_t width;
        int32_t bitsPerPixel;
        std::size_t stride;
    };
    // Five 24-bit pixels take 15 bytes and are padded to 16, while 32-bit rows need no padding.
    const Case cases[] = {{1, 24, 4}, {3, 24, 12}, {4, 24, 12}, {5, 24, 16}, {1, 32, 4}, {3, 32, 12}, {0, 32, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(imageStride(c.width, c.bitsPerPixel), c.stride) << c.width << " pixels of " << c.bitsPerPixel;
    }
}

TEST(ImageRecordTest, CreatedPicturesAreZeroedWithDisplaySizeAndNoOffset) {
    ImageRecord image;
    image.offsetX = 7;
    ASSERT_TRUE(createImage24(3, 2, image));
    EXPECT_EQ(image.bitsPerPixel, 24);
    // Three 24-bit pixels take 9 bytes, padded to 12, so two rows make 24.
    EXPECT_EQ(image.pixels, std::vector<std::uint8_t>(24, 0));
    EXPECT_EQ(image.displayWidth, 3);
    EXPECT_EQ(image.displayHeight, 2);
    EXPECT_EQ(image.offsetX, 0);

    ASSERT_TRUE(createImage32(3, 2, image));
    EXPECT_EQ(image.bitsPerPixel, 32);
    EXPECT_EQ(image.pixels.size(), 24u);
}

TEST(ImageRecordTest, ImpossibleSizesLeaveTheRecordEmpty) {
    const std::pair<int32_t, int32_t> sizes[] = {{0, 5}, {5, 0}, {-1, 5}, {5, -1}, {kMaxImageSide + 1, 1}, {1, kMaxImageSide + 1}};
    for (const auto& [width, height] : sizes) {
        ImageRecord image;
        // The record is filled first, so a refused size has to clear it and not merely leave it
        // untouched.
        ASSERT_TRUE(createImage32(2, 2, image));
        EXPECT_FALSE(createImage32(width, height, image)) << width << "x" << height;
        EXPECT_EQ(image.bitsPerPixel, 0);
        EXPECT_TRUE(image.pixels.empty());
        EXPECT_EQ(image.width, 0);
    }
}

TEST(ImageRecordTest, MovingHandsThePixelsOverAndEmptiesTheSource) {
    ImageRecord first;
    ASSERT_TRUE(createImage32(4, 3, first));
    first.pixels[5] = 9;
    first.offsetY = 2;
    ImageRecord second = std::move(first);
    EXPECT_EQ(second.pixels[5], 9);
    EXPECT_EQ(second.width, 4);
    EXPECT_EQ(second.offsetY, 2);
    EXPECT_EQ(first.bitsPerPixel, 0);
    EXPECT_TRUE(first.pixels.empty());
    EXPECT_EQ(first.width, 0);

    releaseImage(second);
    EXPECT_EQ(second.bitsPerPixel, 0);
    EXPECT_TRUE(second.pixels.empty());
}

}  // namespace
}  // namespace nelvo
