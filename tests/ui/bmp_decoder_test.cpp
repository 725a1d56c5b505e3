/*
 * Checks decodeBmp on files built in memory: test::writeBmp takes width, height, bits per pixel,
 * compression and the pixel bytes, and the tests compare the decoded record with bytes they laid
 * out themselves. Accepted files come back with the top row first, whichever order the file
 * stores. Malformed ones give an empty result, so a caller has to test it before reading the
 * picture.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "support/image_files.h"
#include "ui/image/bmp_decoder.h"

namespace nelvo {
namespace {

using test::Bytes;

// Every byte different, so a row taken from the wrong place shows.
Bytes countingBytes(std::size_t count, std::uint8_t first) {
    // The cast wraps past 255, so the bytes all differ only while count is at most 256; the
    // longest run used here is 24.
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

Bytes concat(const Bytes& a, const Bytes& b) {
    Bytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

TEST(BmpDecoderTest, TwentyFourBitRowsKeepTheirPaddingAndComeUpsideDown) {
    // Width 3: 9 bytes of pixels and 3 of padding a row, in the file and in the picture.
    const Bytes bottom = countingBytes(12, 1);
    const Bytes top = countingBytes(12, 101);
    const auto image = decodeBmp(test::writeBmp({3, 2, 24, 0, concat(bottom, top)}));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bitsPerPixel, 24);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->displayWidth, 3);
    EXPECT_EQ(image->displayHeight, 2);
    EXPECT_EQ(image->offsetX, 0);
    // A positive height means the file stores the bottom row first: bytes 1 to 12 are written
    // first and must end up last. Bytes 10 to 12 and 110 to 112 are padding and are compared as
    // well.
    EXPECT_EQ(image->pixels, concat(top, bottom)) << "the first picture row is the file's last";
}

TEST(BmpDecoderTest, ThirtyTwoBitRowsKeepAlphaAndANegativeHeightReadsTopDown) {
    const Bytes first = {1, 2, 3, 4, 5, 6, 7, 8};
    const Bytes second = {11, 12, 13, 14, 15, 16, 17, 0};
    const auto bottomUp = decodeBmp(test::writeBmp({2, 2, 32, 0, concat(first, second)}));
    ASSERT_TRUE(bottomUp);
    EXPECT_EQ(bottomUp->bitsPerPixel, 32);
    EXPECT_EQ(bottomUp->pixels, concat(second, first));

    const auto topDown = decodeBmp(test::writeBmp({2, -2, 32, 0, concat(first, second)}));
    ASSERT_TRUE(topDown);
    // The sign of the height only gives the row order, so -2 is reported as 2 rows.
    EXPECT_EQ(topDown->height, 2);
    EXPECT_EQ(topDown->pixels, concat(first, second));
}

TEST(BmpDecoderTest, FilesTheReaderCannotTrustAreRefused) {
    // Two full rows of a 3-pixel picture, 12 bytes each. Three rows would need 36 bytes, which is
    // why the 3 x 3 case below is refused.
    const Bytes twoRows24 = countingBytes(24, 1);
    struct Case {
        std::string name;
        std::function<Bytes()> file;
    };
    // INT32_MIN has no positive counterpart in 32 bits, so negating it to count rows would
    // overflow. In the padding case 21 bytes are one row of 12 plus 9 bytes of pixels: every pixel
    // is there, yet the file is refused.
    const Case cases[] = {
        {"shorter than the header", [] { return Bytes(31, 0); }},
        {"32-bit with bit fields", [] { return test::writeBmp({1, 1, 32, 3, Bytes(4, 9)}); }},
        {"24-bit run-length", [] { return test::writeBmp({1, 1, 24, 1, Bytes(4, 9)}); }},
        {"8-bit palette", [] { return test::writeBmp({4, 1, 8, 0, Bytes(4, 9)}); }},
        {"16-bit", [] { return test::writeBmp({2, 1, 16, 0, Bytes(4, 9)}); }},
        {"width 0", [&] { return test::writeBmp({0, 2, 24, 0, twoRows24}); }},
        {"height 0", [&] { return test::writeBmp({3, 0, 24, 0, twoRows24}); }},
        {"negative width", [&] { return test::writeBmp({-3, 2, 24, 0, twoRows24}); }},
        {"width over the limit", [] { return test::writeBmp({kMaxImageSide + 1, 1, 32, 0, Bytes(4, 0)}); }},
        {"height over the limit", [] { return test::writeBmp({1, kMaxImageSide + 1, 32, 0, Bytes(4, 0)}); }},
        {"top-down height over the limit", [] { return test::writeBmp({1, -(kMaxImageSide + 1), 32, 0, Bytes(4, 0)}); }},
        {"smallest height", [] { return test::writeBmp({1, INT32_MIN, 32, 0, Bytes(4, 0)}); }},
        {"largest picture with no rows", [] { return test::writeBmp({kMaxImageSide, kMaxImageSide, 32, 0, {}}); }},
        {"more rows than the file holds", [&] { return test::writeBmp({3, 3, 24, 0, twoRows24}); }},
        {"last row without its padding", [] { return test::writeBmp({3, 2, 24, 0, countingBytes(21, 1)}); }},
        {"pixel offset past the end",
         [&] {
             Bytes file = test::writeBmp({3, 2, 24, 0, twoRows24});
             // The 32-bit field at byte 10 of a BMP says where its pixels start.
             test::putLe32(file, 10, static_cast<uint32_t>(file.size()) + 1);
             return file;
         }},
        {"pixel offset that wraps a 32-bit sum",
         [&] {
             Bytes file = test::writeBmp({3, 2, 24, 0, twoRows24});
             // Added to the 24 pixel bytes in 32 bits, 0xFFFFFFF0 wraps round to 8, which would
             // look like an end inside the file.
             test::putLe32(file, 10, 0xFFFFFFF0u);
             return file;
         }},
    };
    for (const Case& c : cases) EXPECT_FALSE(decodeBmp(c.file())) << c.name;
}

TEST(BmpDecoderTest, EveryCutOfAFileIsRefused) {
    const Bytes file = test::writeBmp({3, 2, 24, 0, countingBytes(24, 1)});
    // The whole file has to decode first; otherwise the refusals below would prove nothing about
    // the cuts.
    ASSERT_TRUE(decodeBmp(file));
    for (std::size_t size = 0; size < file.size(); ++size) {
        // A copy of exactly that size, so a read past it is caught by the sanitizers.
        const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(decodeBmp(cut)) << "cut to " << size << " bytes";
    }
}

}  // namespace
}  // namespace nelvo
